#include "job_driver.h"
