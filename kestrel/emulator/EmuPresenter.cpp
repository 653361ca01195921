// The receipt presenter of models that have one (model parameter 17): a cut receipt lands at
// the presenter's entrance; OutputReceipt hands it out (0), holds it inside (1) or presents it
// at the exit and holds it there (2); the shutter in front of the exit opens and closes. The
// paper sensors are the PresenterIn and PresenterOut flags of the status record, so both
// status queries report them.
//
// Cuts are seen on the paper roll, whatever command made them: the presenter catches up with
// the paper printed since its last look before it answers.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuStatus.h"
#include "kestrel/emulator/EmuTextPrint.h"

namespace kestrel::emu {

namespace {

const QString KeyCutMark = QStringLiteral("presenter.paperMark");
const QString KeyShutterClosed = QStringLiteral("presenter.shutterClosed");

bool hasPresenter(Device &dev)
{
    const auto v = dev.modelParam(17);
    return v && v->toBool();
}

void setPaper(Device &dev, bool in, bool out)
{
    status::DeviceStatus s = status::load(dev);
    int flags = status::ecrFlags(dev, s) & ~(status::FlagPresenterIn | status::FlagPresenterOut);
    if (in)
        flags |= status::FlagPresenterIn;
    if (out)
        flags |= status::FlagPresenterOut;
    s.ecrFlags = flags;
    status::save(dev, s);
}

// A cut on the paper since the last look puts the receipt at the entrance; a receipt still
// lying at the exit is pushed out by it.
void catchUp(Device &dev)
{
    const qint64 last = textprint::lastPaperId(dev);
    qint64 mark = dev.value(KeyCutMark, 0).toLongLong();
    if (mark > last)
        mark = 0; // the roll was cleared and numbers again from 1
    if (mark == last)
        return;
    Stmt q = dev.sql("SELECT 1 FROM paper WHERE id > ?1 AND kind = ?2 LIMIT 1");
    q.bind(1, mark).bind(2, int(PaperLine::Cut));
    if (q.next())
        setPaper(dev, true, false);
    dev.setValue(KeyCutMark, last);
}

int outputReceipt(Call &c)
{
    const int type = c.getInt(Prop::ReceiptOutputType);
    c.put8(quint8(type));
    if (!hasPresenter(c.dev))
        return rc::Unsupported;
    if (type < 0 || type > 2)
        return rc::BadParams;
    catchUp(c.dev);
    const int flags = status::ecrFlags(c.dev, status::load(c.dev));
    if (!(flags & (status::FlagPresenterIn | status::FlagPresenterOut)))
        return rc::Ok; // nothing in the presenter to move
    if (type != 1 && c.dev.value(KeyShutterClosed, false).toBool())
        return rc::Unsupported; // the exit is shut
    switch (type) {
    case 0: setPaper(c.dev, false, false); break;
    case 1: setPaper(c.dev, true, false); break;
    default: setPaper(c.dev, false, true); break;
    }
    return rc::Ok;
}

int moveShutter(Call &c, bool close)
{
    if (!hasPresenter(c.dev))
        return rc::Unsupported;
    catchUp(c.dev);
    if (close)
        c.dev.setValue(KeyShutterClosed, true);
    else
        c.dev.removeValue(KeyShutterClosed);
    return rc::Ok;
}

} // namespace

void registerPresenterOps(Engine &e)
{
    e.onReset([](Device &dev) {
        dev.removeValue(KeyCutMark);
        dev.removeValue(KeyShutterClosed);
    });
    e.add(Op::OutputReceipt, outputReceipt);
    e.add(Op::OpenScreen, [](Call &c) { return moveShutter(c, false); });
    e.add(Op::CloseScreen, [](Call &c) { return moveShutter(c, true); });
    for (Op op : {Op::GetECRStatus, Op::GetShortECRStatus})
        e.wrap(op, [](Handler inner) {
            return [inner](Call &c) {
                if (hasPresenter(c.dev))
                    catchUp(c.dev);
                return inner(c);
            };
        });
}

} // namespace kestrel::emu
