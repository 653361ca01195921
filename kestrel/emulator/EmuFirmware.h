#pragma once
// The register's firmware side: the link it reports (PortNumber), the boot loader, the
// firmware update the driver runs, program memory (the last firmware written), the DFU mode
// and the service password of the service settings.

#include "kestrel/FileLimits.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuDevice.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace kestrel::emu {

struct Call;

// PortNumber as the status reports it: 3 for a main board behind its host board, 2 over
// TCP, 1 on a USB virtual COM port, 0 on RS-232.
int linkPortNumber(Call &c);

// The one-digit password the register takes for its service settings (a device setting).
int servicePassword(Device &dev);
bool isServicePassword(Device &dev, int password);

// DFU mode: the register answers nothing until it is switched off and on.
bool inDfuMode(Device &dev);
void setDfuMode(Device &dev, bool on);

namespace firmware {

// The register's firmware file (".bin"): a header of its own, then the firmware image.
//
//   offset 0   "KFWR"       mark
//          4   1            format version
//          5   model        the model code the firmware is built for (UModel), 16-bit
//          7   version      firmware version ("C.5"), printable ASCII padded with zero bytes
//         15   length       bytes of the image, 32-bit, 1..MaxImageSize - HeaderSize
//         19   check        CRC-32 (zlib's) of the image, 32-bit
//         23   image
//
// Numbers are little-endian; nothing may follow the image. The register takes a file built
// for its own model only, and keeps it whole in program memory (the boot loader checks the
// header there at start).
constexpr qint64 MaxImageSize = kestrel::MaxFirmwareFileSize;
constexpr int HeaderSize = 23;
constexpr int VersionSize = 8;

struct FirmwareFile
{
    int model = 0;
    QString version;
    QByteArray image;
};

// The firmware a file holds; nullopt with the reason in *error when it is not a firmware file
// of this format.
std::optional<FirmwareFile> parseFile(const QByteArray &data, QString *error = nullptr);
QByteArray writeFile(const FirmwareFile &firmware);

// Reads a firmware file (a regular file, not empty, at most MaxImageSize); the result code
// (rc::Ok when read) and, on failure, the reason, which names the file.
int readFile(const QString &path, QByteArray &data, QString &error);
// Why the register refuses a file read for an update (not a firmware file, another model's);
// empty when it takes it. The reason names the file.
QString checkFile(const QString &path, const QByteArray &data, int model);

// The last firmware written (empty: the factory one).
QByteArray programMemory(Device &dev);
void storeProgramMemory(Device &dev, const QByteArray &image);
// The version of the firmware the register runs, the one its status reports: that of program
// memory, the factory one until an update wrote another (or when the memory holds another
// model's firmware, the model having changed since).
QString installedVersion(Device &dev);

enum State { Idle = 0, Running = 1, Done = 2, Failed = 3, Cancelled = 4 };

// A firmware update run by one driver object: the file goes to the register at a rate taken
// from the register's clock, so a status read sees it advance; the register is busy meanwhile.
// The image is stored, never run.
class Update
{
public:
    // Reads FileName and checks UpdateFirmwareMethod against the link; the result code.
    int start(TKestrel &drv, const std::shared_ptr<Device> &dev, QString &detail);
    void cancel();
    // Moves the state on by the register's clock (a finished update stores the image).
    void refresh();
    bool running() const { return m_state == Running; }
    int state() const { return m_state; }
    QString message() const;
    // A start that never reached the register.
    void fail(const QString &reason);

private:
    std::shared_ptr<Device> m_dev;
    QByteArray m_image;
    QDateTime m_started;
    qint64 m_seconds = 0;
    int m_percent = 0;
    int m_state = Idle;
    QString m_reason;
};

} // namespace firmware

} // namespace kestrel::emu
