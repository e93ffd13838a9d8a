// Every DOS and BIOS service the program uses, in one include.
#pragma once

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/input_event.h"
#include "platform/mouse_driver.h"
#include "platform/printer.h"
