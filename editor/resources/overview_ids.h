// Dialog id of the Overview and Page preview windows; the resource script and the code include it.
#pragma once

#define IDD_OVERVIEW 603
