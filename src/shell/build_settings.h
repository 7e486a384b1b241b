#pragma once
// Build settings of the product, fixed at configure time (build_settings.cpp.in).
namespace tavrel::build {
extern const char* const APP_ID;
extern const char* const CLOUD_URL;
extern const char* const VERSION;
}  // namespace tavrel::build
