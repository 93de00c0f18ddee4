#include "job_driver.h"

int main() { return 0; }
