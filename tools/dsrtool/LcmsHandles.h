// Owning handles for the LittleCMS objects the profile checks and the gamut outlines open, so that
// every early return closes what was opened.
#pragma once

#include <lcms2.h>

#include <memory>
#include <type_traits>

namespace dsrprofiles {

struct ContextDeleter {
  void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct ProfileCloser {
  void operator()(std::remove_pointer_t<cmsHPROFILE>* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(std::remove_pointer_t<cmsHTRANSFORM>* transform) const { cmsDeleteTransform(transform); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter>;
using Profile = std::unique_ptr<std::remove_pointer_t<cmsHPROFILE>, ProfileCloser>;
using Transform = std::unique_ptr<std::remove_pointer_t<cmsHTRANSFORM>, TransformDeleter>;

}  // namespace dsrprofiles
