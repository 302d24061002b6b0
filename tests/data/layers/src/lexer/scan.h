#pragma once
  #  include "scan-helpers.h"
