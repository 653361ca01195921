#pragma once
// OFD templates: small XML files (root "OFDParams") holding the nine texts of the OFD page,
// kept in the user's data folder.

#include <QString>
#include <QStringList>
#include <optional>

namespace morwen {

struct TOFDTemplate
{
    QString OFDServer;
    QString OFDPort;
    QString OFDName;
    QString OFDUrl;
    QString INNOFD;
    QString TaxOfficeURL;
    QString ServerKM;
    QString PortKM;
    QString SenderEmail;
};

// The tax authority's site: the default of the tax-office URL and what Next compares with.
QString DefaultTaxOfficeURL();

// <user data>/TestKestrel; created when missing (new folders are the owner's only, mode 0700).
QString GetCommonAppDataPath();
// <user data>/TestKestrel/Morwen/Templates (not created here).
QString TemplatesFolder();
// TemplatesFolder, created when missing as the one above.
QString MakeTemplatesFolder();

// The "*.xml" files directly in AFolder, sorted by name, with the last one whose path holds
// "ЗОЛВЕН (ОФД-Я)" moved to the front. A missing folder lists as empty.
QStringList TemplateFiles(const QString &AFolder);

// The largest template read: nine short elements take a few kilobytes.
constexpr qint64 MaxTemplateFileSize = 64 * 1024;

// The template in AFile; none when the document has no "OFDParams" root. A file that cannot be
// read (not a regular file, larger than MaxTemplateFileSize) or is not well-formed XML raises
// EWizardError.
std::optional<TOFDTemplate> LoadTemplate(const QString &AFile);
// Writes the template (UTF-8, indented) atomically; the folder is created when missing.
// Raises EWizardError when the file cannot be written.
void SaveTemplate(const QString &AFile, const TOFDTemplate &ATemplate);

} // namespace morwen
