// Resource and control ids, shared by the resource scripts and the code.
#pragma once

#define IDI_SETUP 501           // icon group of the program
#define IDB_WATERMARK 502       // wizard watermark, 480 x 64, 256 colours, RLE8

// Payload: "QFILE" resources with integer ids from 10000 upwards (generated).
#define PAYLOAD_RESOURCE_TYPE "QFILE"
