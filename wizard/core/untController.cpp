/*
 * Passes button and navigation requests on to the attached wizard frame, dropping them or
 * returning null while there is none, and starts a run by clearing the record.
 */
#include "wizard/core/untController.h"

namespace morwen {

void TController::EnableNext(bool AEnable)
{
    if (FFrame)
        FFrame->SetNextEnabled(AEnable);
}

void TController::EnablePrev(bool AEnable)
{
    if (FFrame)
        FFrame->SetPrevEnabled(AEnable);
}

void TController::EnableHome(bool AEnable)
{
    if (FFrame)
        FFrame->SetHomeEnabled(AEnable);
}

void TController::EnableSettings(bool AEnable)
{
    if (FFrame)
        FFrame->SetSettingsEnabled(AEnable);
}

void TController::Next()
{
    if (FFrame && FFrame->IsNextEnabled())
        FFrame->NextClick();
}

void TController::Home()
{
    if (FFrame)
        FFrame->ShowStart();
}

TParamPage *TController::FindPageByClass(TParamPageClass APage) const
{
    return FFrame ? FFrame->PageByClass(APage) : nullptr;
}

void TController::ClearRegParams()
{
    ++RunNumber;
    // The qualified name is needed: inside the class the member of the same name hides the free
    // function.
    morwen::ClearRegParams(RegParams);
}

TController &Controller()
{
    static TController instance;
    return instance;
}

} // namespace morwen
