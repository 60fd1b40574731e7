#pragma once

// Every function the main window offers, whichever of its menu, tool bar, roll-up menu or tray
// menu entries is used to reach it.
enum class Command {
    NewBook,
    RegisterMember,
    Rentals,
    TopUp,
    BookList,
    MemberList,
    RentalList,
    Export,
    Import,
    PrintLabels,
    PrintCards,
    StockTaking,
    Reminder,
    Profit,
    DayTakings,
    Settlement,
    Away,
    Exit,
    ShowFromTray,
    LogInAgain,
    ChangePassword,
    Settings,
    Backup,
    Restore,
    Help,
    About,
};

// The settings and the settlement of the accounts are the owner's; every other function is open to
// both operators.
inline bool IsOwnerOnly(Command command) {
    return command == Command::Settings || command == Command::Settlement;
}
