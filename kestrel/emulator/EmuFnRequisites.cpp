// Requisites of the receipt being formed that have commands of their own: the customer's
// e-mail or phone, the sender's e-mail and the additional user requisite. They join the open
// receipt's document-level tags as the tags sent by number do: each is held once, so a value
// sent again replaces the earlier one.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuFnTags.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu {

namespace {

enum RequisiteTag : int {
    TagCustomerEmail = 1008,
    TagUserAttribute = 1084,
    TagUserAttributeName = 1085,
    TagUserAttributeValue = 1086,
    TagSenderEmail = 1117,
};

int sendRequisite(Call &c, int tag, const QByteArray &t)
{
    c.putBytes(t);
    c.dev.setOpenDocumentTlv(fiscal::withTag(c.dev.openDocument()->tlv, tag, t), false);
    return rc::Ok;
}

int sendText(Call &c, Prop prop, int tag, int maxLength)
{
    c.note("Tag", tag);
    if (!receipt::receiptOpen(c.dev))
        return rc::FnWrongState;
    const auto value = textValue(c.getText(prop), maxLength);
    if (!value)
        return rc::FnBadParams;
    return sendRequisite(c, tag, tlv(tag, *value));
}

int sendUserAttribute(Call &c)
{
    c.note("Tag", int(TagUserAttribute));
    if (!receipt::receiptOpen(c.dev))
        return rc::FnWrongState;
    const auto name = textValue(c.getText(Prop::UserAttributeName), 64);
    const auto value = textValue(c.getText(Prop::UserAttributeValue), 256);
    if (!name || !value)
        return rc::FnBadParams;
    return sendRequisite(c, TagUserAttribute, tlv(TagUserAttribute, tlv(TagUserAttributeName, *name) + tlv(TagUserAttributeValue, *value)));
}

} // namespace

void registerFnRequisiteOps(Engine &e)
{
    e.add(Op::FNSendCustomerEmail, [](Call &c) { return sendText(c, Prop::CustomerEmail, TagCustomerEmail, 64); });
    e.add(Op::FNSendSenderEmail, [](Call &c) { return sendText(c, Prop::EmailAddress, TagSenderEmail, 64); });
    e.add(Op::FNSendUserAttribute, sendUserAttribute);
}

} // namespace kestrel::emu
