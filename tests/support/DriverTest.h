#pragma once
// A driver test against the emulated register: one EmulatorFixture for the program, the
// registers at factory state and a fresh driver object for every test function.

#include "support/EmulatorFixture.h"

#include "kestrel/TKestrel.h"

#include <QObject>

#include <memory>

class DriverTest : public QObject
{
    Q_OBJECT

protected:
    // A test's own set-up before the driver is made, after the factory reset: the register,
    // stored settings.
    virtual void prepareRegister() {}
    // A test's own set-up of the fresh driver object (and of the register through it).
    virtual void prepareDriver() {}
    // A test's own undoing, after the driver object is gone.
    virtual void finishing() {}

    std::unique_ptr<EmulatorFixture> m_fx;
    std::unique_ptr<TKestrel> m_drv;

private Q_SLOTS:
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
    void init()
    {
        EmulatorFixture::reset();
        prepareRegister();
        m_drv = std::make_unique<TKestrel>();
        prepareDriver();
    }
    void cleanup()
    {
        m_drv.reset();
        finishing();
    }
};
