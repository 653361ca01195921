#pragma once
// Texts of the FN's marking-code answers, and the "<0x1D>" notation in which the operator
// types the group separator of a marking code.

#include <QString>

// Lines (CR LF between them) from the bits of CheckItemLocalResult.
QString CheckItemLocalResultToStr(int Value);
QString CheckItemLocalErrorToStr(int Value);
QString MarkingTypeToStr2(int Value);
QString KMServerErrorCodeToStr(int Value);
// Five lines (CR LF between them), one for each of bits 0 to 4 of KMServerCheckingStatus.
QString KMServerCheckingStatusToStr(int Value);
QString ReasonErrorToStr(int Value);
QString MarkingTypeexToStr(int Value);
// The recognised kind, translated; a Data Matrix code with its MarkingTypeEx text.
QString MarkingTypeToStr(int MarkingType, int MarkingTypeEx);

// The group separator as the operator writes it.
inline const QString GsNotation = QStringLiteral("<0x1D>");
// Every GS written as "<0x1D>".
QString GsToNotation(const QString &Text);
// Every "<0x1D>", in any letter case, back to one GS.
QString NotationToGs(const QString &Text);
// The text of a multi-line entry as one line: every line break removed, nothing else changed.
QString RemoveLineBreaks(const QString &Text);
