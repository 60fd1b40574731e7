#pragma once

// What a search for a member or a book matches the typed text against: its name, or the pinyin initials
// of its name. The text may stand anywhere in either; a typed % or _ is a wildcard.
enum class SearchBy { Name, Initials };
