#include "AppTestFixture.h"
