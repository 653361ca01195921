/*
 * Sorts a marking code by its length and walks a code of any other length AI by AI, noting which
 * values it holds and where. parse_gs1 gathers digits until gs1_check_ai_size says the AI is
 * complete; gs1_process_ai then records the value in TMarkingDesc and returns how far to move on.
 * GetGTIN runs this walk on a byte copy of a text and cuts the GTIN out of the text itself.
 */
#include "pages/fiscal/core/gs1_parser.h"

#include <QByteArray>

namespace {

constexpr quint8 GS = 0x1D;

} // namespace

const gs1_tag_size_desc gs1_tag_sizes[] = {
    {24, 3}, {25, 3}, {40, 3}, {41, 3}, {70, 4}, {80, 4}, {0xFFFF, 0},
};

const gs1_tag_desc gs1_tags[] = {
    {0, 1, 18},    {1, 1, 14},    {2, 1, 14},    {10, 0, 20},   {11, 1, 6},    {13, 1, 6},   {15, 1, 6},
    {17, 0, 6},    {21, 0, 20},   {240, 0, 30},  {250, 0, 30},  {253, 0, 30},  {30, 0, 8},   {37, 0, 8},
    {402, 1, 17},  {410, 1, 13},  {411, 1, 13},  {412, 1, 13},  {413, 1, 13},  {414, 1, 13}, {7003, 0, 10},
    {8005, 0, 6},  {91, 0, 4},    {92, 0, 88},   {93, 0, 4},    {94, 1, 1},    {0xFFFF, 0, 0},
};

quint8 gs1_check_ai_size(quint16 AI)
{
    // Longer AIs are reduced to their first two digits before the lookup: 8005 becomes 80 and
    // gives 4, 240 becomes 24 and gives 3. An AI without a row, such as 01, has two digits.
    if (AI >= 1000)
        AI /= 100;
    if (AI >= 100)
        AI /= 10;
    for (const gs1_tag_size_desc *row = gs1_tag_sizes; row->first_digits != 0xFFFF; ++row)
        if (row->first_digits == AI)
            return row->len;
    return 2;
}

void gs1_post_process_ai(quint16 AI, TMarkingDesc &Desc, quint8 Length)
{
    if (AI == 21)
        Desc.serial_size = Length;
    else if (AI == 8005)
        Desc.up_size = Length;
}

quint16 gs1_process_ai(quint16 AI, const quint8 *Data, quint16 Len, quint16 Pos, TMarkingDesc &Desc)
{
    const gs1_tag_desc *row = gs1_tags;
    while (row->tag != 0xFFFF && row->tag != AI)
        ++row;
    if (row->tag == 0xFFFF)
        return gs1::AiUnknown;

    // For a two-digit AI this is where the AI itself begins: in a code starting with 01 the value
    // is at 2 and the stored position is 0. Readers must add the 2 back.
    const quint16 position = quint16(Pos - 2);
    switch (AI) {
    case 0:
        Desc.is_sscc_present = true;
        Desc.kiz_id_offset = position;
        break;
    case 1:
        Desc.is_gtin_present = true;
        Desc.kiz_id_offset = position;
        break;
    case 17:
        Desc.is_expdate_present = true;
        Desc.expdate_offset = position;
        break;
    case 21:
        Desc.is_serial_present = true;
        Desc.serial_offset = position;
        break;
    case 91:
        Desc.is_crypto_asymmetric = true;
        Desc.kpkiz_id_offset = position;
        break;
    case 92:
        // The rest is the crypto tail and is not walked.
        Desc.kpkiz_sign_offset = position;
        return 0;
    case 93:
        Desc.is_crypto_symmetric = true;
        Desc.kpkiz_id_offset = position;
        return 0;
    case 8005:
        Desc.up_offset = position;
        break;
    default:
        break;
    }

    if (row->is_fixed) {
        gs1_post_process_ai(AI, Desc, row->len);
        return row->len;
    }
    // A GS or the end of the data ends the value; so does its maximum length.
    for (quint16 j = 0;; ++j) {
        const bool end = quint32(Pos) + j >= Len;
        if (end || Data[Pos + j] == GS) {
            if (j == 0)
                return gs1::AiEmpty;
            gs1_post_process_ai(AI, Desc, quint8(j));
            // The extra one steps over the GS: "ABC" and a GS give size 3 but move on by 4. At the
            // end of the data it only carries the walk past Len, which ends it.
            return quint16(j + 1);
        }
        // A value of full length needs no separator, so only its own characters are counted. The
        // GS test above comes first, so a separator that does follow is consumed as well.
        if (j == row->len) {
            gs1_post_process_ai(AI, Desc, quint8(j));
            return j;
        }
    }
}

int parse_gs1(const quint8 *Data, quint16 Len, TMarkingDesc &Desc)
{
    Desc = TMarkingDesc();
    switch (Len) {
    case 8:
        Desc.data_type = gs1::TypeEan8;
        return 0;
    case 13:
        Desc.data_type = gs1::TypeEan13;
        return 0;
    case 14:
        Desc.data_type = gs1::TypeItf14;
        return 0;
    case 29:
        Desc.is_crypto_tobacco = true;
        Desc.data_type = gs1::TypeDataMatrix;
        return 0;
    case 20:
        if (Data[2] != '-' || Data[9] != '-')
            return 5;
        Desc.data_type = gs1::TypeFur;
        return 0;
    default:
        break;
    }

    Desc.data_type = gs1::TypeDataMatrix;
    quint32 pos = 0;
    int count = 0;
    quint16 ai = 0;
    while (pos < Len) {
        const quint8 b = Data[pos];
        if (b < '0' || b > '9')
            return 1;
        if (count == 0) {
            ai = b - '0';
            count = 1;
            ++pos;
            continue;
        }
        ai = quint16(ai * 10 + (b - '0'));
        // count holds the digits taken before this one. For 8005 the needed size is 4 from the
        // second digit on, and it matches when count is 3.
        if (gs1_check_ai_size(ai) == count + 1) {
            ++pos;
            const quint16 used = gs1_process_ai(ai, Data, Len, quint16(pos), Desc);
            if (used == gs1::AiUnknown)
                return 1;
            if (used == gs1::AiEmpty)
                return 3;
            if (used == 0)
                return 0;
            pos += used;
            count = 0;
        } else {
            ++count;
            ++pos;
        }
    }
    return 0;
}

QString GetGTIN(const QString &Text)
{
    // The walk counts in 16 bits: a longer text would be read as a shorter code.
    if (Text.size() < 8 || Text.size() > 0xFFFF)
        return QString();
    QByteArray bytes(Text.size(), Qt::Uninitialized);
    // One byte per character keeps the indexes of both forms equal, so offsets found in the bytes
    // are valid in Text.
    for (qsizetype i = 0; i < Text.size(); ++i)
        bytes[i] = char(Text.at(i).unicode() & 0xFF);
    TMarkingDesc desc;
    if (parse_gs1(reinterpret_cast<const quint8 *>(bytes.constData()), quint16(bytes.size()), desc) != 0
        || desc.data_type != gs1::TypeDataMatrix)
        return QString();
    // A 29-character code is not walked and has no recorded offset: its first 14 characters are
    // taken.
    if (desc.is_crypto_tobacco)
        return Text.left(14);
    // Only AI 01 holds a GTIN: anything else there would reach the FN as a goods code.
    if (!desc.is_gtin_present)
        return QString();
    return Text.mid(desc.kiz_id_offset + 2, 14);
}
