/*
 * Turns the texts of the OFD page into small XML files and back. One table pairs element names
 * with struct members, and both LoadTemplate and SaveTemplate walk it, so the two directions use
 * the same names. The folder functions build on each other: base folder, path below it, creation
 * of that path. Failures to read, parse or write leave as EWizardError, while well-formed XML with
 * another root gives an empty result.
 */
#include "wizard/core/OFDTemplates.h"

#include "common/PrivateFile.h"
#include "common/UserFile.h"
#include "wizard/core/MorwenErrors.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace morwen {

namespace {

const char kRoot[] = "OFDParams";

// The elements in the order they are written.
struct TElement
{
    const char *Name;
    QString TOFDTemplate::*Field;
};
// A new text needs a member and a row here; without the row it is neither written nor read back.
// Reading looks elements up by name, so the row order matters to the written file alone.
const TElement kElements[] = {
    {"OFDServer", &TOFDTemplate::OFDServer}, {"OFDPort", &TOFDTemplate::OFDPort},
    {"OFDName", &TOFDTemplate::OFDName},     {"OFDUrl", &TOFDTemplate::OFDUrl},
    {"INNOFD", &TOFDTemplate::INNOFD},       {"TaxOfficeURL", &TOFDTemplate::TaxOfficeURL},
    {"ServerKM", &TOFDTemplate::ServerKM},   {"PortKM", &TOFDTemplate::PortKM},
    {"SenderEmail", &TOFDTemplate::SenderEmail},
};

} // namespace

QString DefaultTaxOfficeURL() { return QStringLiteral("www.nalog.gov.ru"); }

QString GetCommonAppDataPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/TestKestrel");
    MakePrivateFolder(path);
    return path;
}

// Asking for the path still creates the TestKestrel folder above it, through GetCommonAppDataPath.
QString TemplatesFolder() { return GetCommonAppDataPath() + QStringLiteral("/Morwen/Templates"); }

QString MakeTemplatesFolder()
{
    const QString folder = TemplatesFolder();
    MakePrivateFolder(folder);
    return folder;
}

QStringList TemplateFiles(const QString &AFolder)
{
    QStringList files;
    const QFileInfoList entries =
        QDir(AFolder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QFileInfo &fi : entries)
        files << fi.absoluteFilePath();
    // -1 stands for no match. The loop runs on after a match: with matches at 1 and 3, the file at
    // 3 goes to the front and the others keep their order.
    int preferred = -1;
    for (int i = 0; i < files.size(); ++i)
        if (files.at(i).contains(QStringLiteral("ЗОЛВЕН (ОФД-Я)")))
            preferred = i;
    if (preferred > 0)
        files.move(preferred, 0);
    return files;
}

std::optional<TOFDTemplate> LoadTemplate(const QString &AFile)
{
    const UserFileRead file = ReadUserFile(AFile, MaxTemplateFileSize);
    if (!file.ok())
        throw EWizardError(file.message());
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(file.data, &error, &line, &column))
        throw EWizardError(QStringLiteral("Ошибка в файле \"%1\" (строка %2, позиция %3): %4")
                               .arg(AFile).arg(line).arg(column).arg(error));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String(kRoot))
        return std::nullopt;
    TOFDTemplate t;
    // A missing element gives a null QDomElement with empty text, so an incomplete template loads
    // with blank fields instead of failing; of duplicates the first counts.
    for (const TElement &e : kElements)
        t.*e.Field = root.firstChildElement(QLatin1String(e.Name)).text();
    return t;
}

void SaveTemplate(const QString &AFile, const TOFDTemplate &ATemplate)
{
    MakePrivateFolder(QFileInfo(AFile).absolutePath());
    // QSaveFile writes to a temporary file and replaces AFile at commit, so an exception before
    // that leaves an existing template as it was.
    QSaveFile file(AFile);
    if (!file.open(QIODevice::WriteOnly))
        throw EWizardError(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(AFile, file.errorString()));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QLatin1String(kRoot));
    for (const TElement &e : kElements)
        xml.writeTextElement(QLatin1String(e.Name), ATemplate.*e.Field);
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError() || !file.commit())
        throw EWizardError(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(AFile, file.errorString()));
}

} // namespace morwen
