#pragma once
// The one shared state of a wizard run: the page flow, the connection facts and the
// registration record that the pages fill and the registration sequence consumes.

#include "wizard/core/untRegParams.h"

#include <QMetaObject>
#include <QString>
#include <type_traits>

namespace morwen {

class TParamPage;

// A page class: the pages are QObjects, so a class is its meta-object and "this class or one
// derived from it" is QMetaObject::inherits.
using TParamPageClass = const QMetaObject *;

namespace detail {
// True when T declares Q_OBJECT itself; without it T would share its base's meta-object and
// a lookup by class would find the wrong page.
template <class T>
constexpr bool HasOwnMetaObject =
    std::is_same_v<decltype(&T::qt_metacall), int (T::*)(QMetaObject::Call, int, void **)>;
}

template <class T> TParamPageClass PageClass()
{
    static_assert(detail::HasOwnMetaObject<T>, "a wizard page class needs its own Q_OBJECT");
    return &T::staticMetaObject;
}

// What the controller forwards to the wizard frame.
class IWizardFrame
{
public:
    virtual ~IWizardFrame() = default;
    virtual void SetNextEnabled(bool AEnable) = 0;
    virtual void SetPrevEnabled(bool AEnable) = 0;
    virtual void SetHomeEnabled(bool AEnable) = 0;
    virtual void SetSettingsEnabled(bool AEnable) = 0;
    virtual bool IsNextEnabled() const = 0;
    // Next as if the operator pressed it.
    virtual void NextClick() = 0;
    // Back to the first page without calling the current page's Home.
    virtual void ShowStart() = 0;
    virtual TParamPage *PageByClass(TParamPageClass AClass) const = 0;
};

class TController
{
public:
    TController() = default;
    TController(const TController &) = delete;
    TController &operator=(const TController &) = delete;

    TParamPageClass PrevPageClass = nullptr;
    // Set by each page's Next: the class of the page shown after it.
    TParamPageClass NextPageClass = nullptr;
    TParamPage *CurrentPage = nullptr;
    bool IsOFDSettingMode = false;
    QString SerialNumber;
    QString IP;
    bool DHCP = false;
    int TCPPort = 0;
    QString KKTName;
    QString KKTSN;
    bool Yur = false;
    bool IsRNDIS = false;
    // 0 Ethernet, 1 Wi-Fi, 2 RNDIS
    int NetType = 0;
    bool IsComConnection = false;
    TRegParams RegParams;
    bool BriskMode = false;
    // Counts the runs (ClearRegParams starts one): an entry a page keeps through Back and Next
    // belongs to one run and one register.
    int RunNumber = 0;

    void EnableNext(bool AEnable);
    void EnablePrev(bool AEnable);
    void EnableHome(bool AEnable);
    void EnableSettings(bool AEnable);
    // Acts only while the frame's Next button is enabled.
    void Next();
    // Shows the first page with the work-type page as Next's target.
    void Home();
    TParamPage *FindPageByClass(TParamPageClass APage) const;
    template <class T> T *FindPage() const;
    void ClearRegParams();

    // The frame attaches itself while it exists; without one the forwarding calls do nothing.
    void SetFrame(IWizardFrame *AFrame) { FFrame = AFrame; }
    IWizardFrame *Frame() const { return FFrame; }

private:
    IWizardFrame *FFrame = nullptr;
};

// The one controller, created on first use; it lives until the program ends.
TController &Controller();

template <class T> T *TController::FindPage() const
{
    return static_cast<T *>(FindPageByClass(PageClass<T>()));
}

} // namespace morwen
