// The device status a driver reports while its printer is idle.
#pragma once

#include <pappl/pappl.h>

// Sets the driver's status callback: a USB printer reports paper out,
// offline and other faults through its port status while it is idle;
// socket and file devices have nothing to report without a job.
void SetDeviceStatusCallback(pappl_pr_driver_data_t* pData);
