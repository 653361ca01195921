#pragma once
// Texts of the codes the fiscal storage reports: document types in the two numberings the FN
// uses (a found document's type and the status answer's current document) and FN error codes.

#include <QString>

// Type of a fiscal document as FNFindDocument gives it (translated).
QString FNFindDocumentTypeToStr(int Code);
// Type of the FN's current document as FNGetStatus gives it (translated).
QString FNStatusDocumentTypeToStr(int Code);
// Text of an FN error code, as it stands.
QString GetFNErrorDescription(int Code);
