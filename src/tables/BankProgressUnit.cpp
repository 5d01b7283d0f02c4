/*
 * Holds the shared pause between writes and the scoped switch of the driver's database copy flag.
 */
#include "tables/BankProgressUnit.h"

#include "receiver/DBAOR8200Unit.h"
#include "support/SynchronizeUnit.h"

#include <utility>

void BankPauseMs(int milliseconds)
{
    WaitRunningMainThreadQueue([] { return false; }, milliseconds);
}

TDatabaseCopySwitch::TDatabaseCopySwitch(TDBAOR8200& driver, bool useDatabaseCopy)
    : Driver(driver)
    , Saved(std::exchange(driver.UseDatabaseCopy, useDatabaseCopy))
{
}

TDatabaseCopySwitch::~TDatabaseCopySwitch()
{
    Driver.UseDatabaseCopy = Saved;
}
