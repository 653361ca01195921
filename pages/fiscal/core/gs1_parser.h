#pragma once
// Marking codes classified by their length and, for a GS1 Data Matrix code, walked by their
// application identifiers (AIs). Pure computation: no state between calls.

#include <QString>
#include <QtGlobal>

namespace gs1 {

// Marking-type codes of the FN protocol.
constexpr quint16 TypeEan8 = 0x4508;
constexpr quint16 TypeEan13 = 0x450D;
constexpr quint16 TypeItf14 = 0x490E;
constexpr quint16 TypeDataMatrix = 0x444D;
constexpr quint16 TypeFur = 0x5246;

constexpr quint16 AiUnknown = 0xFFFE; // gs1_process_ai: an AI not in the table
constexpr quint16 AiEmpty = 0xFFFF;   // gs1_process_ai: an empty variable-length value

} // namespace gs1

// What the walk found. A position is the index of the value's first character minus 2.
struct TMarkingDesc
{
    bool is_gtin_present = false;
    bool is_sscc_present = false;
    bool is_serial_present = false;
    bool is_crypto_symmetric = false;
    bool is_crypto_asymmetric = false;
    bool is_crypto_asymmetric_short = false; // never set here
    bool is_crypto_tobacco = false;
    bool is_expdate_present = false;
    bool is_crypto_asymmetric_short_legacy = false; // never set here
    quint16 kpkiz_id_offset = 0;
    quint16 kpkiz_sign_offset = 0;
    quint16 kiz_id_offset = 0;
    quint16 expdate_offset = 0;
    quint16 serial_offset = 0;
    quint16 serial_size = 0;
    quint16 up_offset = 0;
    quint16 up_size = 0;
    quint16 data_type = 0;
};

struct gs1_tag_size_desc
{
    quint16 first_digits;
    quint8 len;
};

struct gs1_tag_desc
{
    quint16 tag;
    quint8 is_fixed;
    quint8 len;
};

// The AIs that do not have two digits, by their first two; ends with first_digits 0xFFFF.
extern const gs1_tag_size_desc gs1_tag_sizes[];
// The AIs the walk knows, with their value lengths; ends with tag 0xFFFF.
extern const gs1_tag_desc gs1_tags[];

// 0 success; 1 a non-digit where an AI digit is expected or an unknown AI; 3 an empty
// variable-length value; 5 a 20-character code that is not a fur product code.
int parse_gs1(const quint8 *Data, quint16 Len, TMarkingDesc &Desc);
// Number of digits of the AI that begins with these digits.
quint8 gs1_check_ai_size(quint16 AI);
// Records one complete AI whose value starts at Pos; the bytes its value takes, 0 to end the walk,
// gs1::AiUnknown or gs1::AiEmpty.
quint16 gs1_process_ai(quint16 AI, const quint8 *Data, quint16 Len, quint16 Pos, TMarkingDesc &Desc);
void gs1_post_process_ai(quint16 AI, TMarkingDesc &Desc, quint8 Length);

// The 14-character GTIN of a marking code, or the empty text when it has none.
QString GetGTIN(const QString &Text);
