#pragma once

#include <QIODevice>
#include <QString>
#include <memory>

#include "data/Failure.h"

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

// A zip package opened to be read (an .xlsx workbook), and its parts read through a device that stops
// at a limit of uncompressed bytes, whatever sizes the archive claims: a small hostile file cannot make
// the program unpack gigabytes. Nothing is ever written to the archive or beside it.
class ZipPackage {
public:
    // Failures are SheetCase values: Unreadable, or Damaged (also when the archive's directory is missing).
    static Result<std::shared_ptr<ZipPackage>> Open(const QString& path);
    ~ZipPackage();

    // Whether a part of this name is there (names compared without case, as packages want).
    bool has(const QString& name) const;

    // One part, opened for reading at most `limit` uncompressed bytes. NotFound (SheetCase::Damaged)
    // when it is missing, Encrypted when the zip entry has a password.
    class Part;
    Result<std::unique_ptr<Part>> open(const QString& name, qint64 limit) const;

private:
    explicit ZipPackage(zip_t* archive) : m_archive(archive) {}
    zip_t* m_archive;
};

// A part of the package as a sequential device; its end comes at the part's end. Reading beyond the
// limit, or a damaged entry (a wrong checksum, broken compressed data), ends it with an error: a reader
// that meets the end early asks failure() why.
class ZipPackage::Part : public QIODevice {
public:
    Part(zip_file_t* file, QString name, qint64 limit);
    ~Part() override;

    bool isSequential() const override { return true; }
    // Why the part ended early: TooLarge beyond the limit, Damaged when the archive could not be read;
    // else a Damaged failure about the content, with `what` (the reader's own words).
    Failure failure(const QString& what) const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    QString m_name;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_overLimit = false;
    QString m_readError;
};
