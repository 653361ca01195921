#pragma once
// What the frame is built from: its pages in their fixed order, the page that Next leads to
// from the start, and the folder searched for the Brisk marker file.

#include "wizard/ParamPage.h"

#include <QList>
#include <QString>
#include <functional>

namespace morwen {

struct TPageEntry
{
    TParamPageClass Class = nullptr;
    std::function<TParamPage *()> Create;

    template <class T> static TPageEntry Of()
    {
        return TPageEntry{PageClass<T>(), [] { return static_cast<TParamPage *>(new T()); }};
    }
};

struct TWizardSetup
{
    QList<TPageEntry> Pages;
    // NextPageClass at the start and after Home (the work-type page).
    TParamPageClass StartNextClass = nullptr;
    // Holds the marker file "Brisk.ini" in the Brisk variant; ends with a '/'.
    QString ProgramFolder;
};

// The wizard's own pages, in the order the frame registers them.
TWizardSetup DefaultWizardSetup();

} // namespace morwen
