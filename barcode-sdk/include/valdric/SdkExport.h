// Visibility of the barcode printer library's exported classes.
#pragma once

#define VALDRIC_API __attribute__((visibility("default")))
