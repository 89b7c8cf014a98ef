#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace Nox {
namespace Regn {
namespace Journal {

// The driver's own copy of the fiscal documents a fiscal-storage register
// printed, line by line with their print attributes.
class IJournal
{
public:
    struct DocumentLine {
        int font = 0;
        int height = 0;
        int lineSpacing = 0;
        int brightness = 0;
        bool doubleWidth = false;
        std::wstring text;
    };
    typedef std::vector<DocumentLine> Document;

    virtual ~IJournal() = default;

    // Replaces the document (serial, number, shift) whole with these lines.
    virtual void writeDocument(const std::wstring &serial, int shift, int number,
                               const std::vector<DocumentLine> &lines, const tm &time) = 0;
    // The documents whose number, or shift, lies within first..last (both included).
    virtual std::vector<Document> getDocumentsByNumbers(const std::wstring &serial, unsigned first,
                                                        unsigned last) = 0;
    virtual std::vector<Document> getDocumentsBySessions(const std::wstring &serial, unsigned first,
                                                         unsigned last) = 0;

    // The process-wide journal over journal.db in the driver's home folder.
    static IJournal &get();
};

// Keeps no connection between calls: each operation opens the database, so
// several processes and threads share the file through SQLite's locking.
// Every failure raises -4033 with SQLite's message.
class Journal : public IJournal
{
public:
    void writeDocument(const std::wstring &serial, int shift, int number, const std::vector<DocumentLine> &lines,
                       const tm &time) override;
    std::vector<Document> getDocumentsByNumbers(const std::wstring &serial, unsigned first,
                                                unsigned last) override;
    std::vector<Document> getDocumentsBySessions(const std::wstring &serial, unsigned first,
                                                 unsigned last) override;

private:
    static std::vector<Document> query(const char *sql, const std::wstring &serial, unsigned first,
                                       unsigned last);
};

}  // namespace Journal
}  // namespace Regn
}  // namespace Nox
