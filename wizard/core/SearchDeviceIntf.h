#pragma once
// A search for a register on one serial port, run in the background; the page polls its state.

#include <QList>
#include <QString>
#include <memory>

namespace morwen {

struct TSearchParamsRec
{
    int PortNumber = 0;  // COM number
    int Baudrate = 0;    // bits per second; after a successful search the rate that answered
    int Timeout = 600;   // milliseconds
};

struct TSearchState
{
    bool Finished = false;
    bool Succeded = false;
    QString Text;        // progress or result line for the operator
    int DeviceID = 0;    // the register's model code
    bool Added = false;  // the page has listed this result
};

class ISearchDevice
{
public:
    virtual ~ISearchDevice() = default;
    // Starts the search in the background and returns at once.
    virtual void Search() = 0;
    // Asks the search to end; it ends at its next rate. Returns at once.
    virtual void Stop() = 0;
    // The page has listed the result.
    virtual void Added() = 0;
    virtual QString GetName() const = 0;
    virtual QString GetSerial() const = 0;
    virtual TSearchState GetState() const = 0;
    virtual TSearchParamsRec GetParams() const = 0;
    virtual void SetParams(const TSearchParamsRec &AParams) = 0;
    virtual QList<int> GetBaudrates() const = 0;
};

// Shared by the page's list; the last reference must be dropped on the GUI thread.
using ISearchDevicePtr = std::shared_ptr<ISearchDevice>;

} // namespace morwen
