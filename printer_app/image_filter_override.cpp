// PAPPL's JPEG and PNG filters replaced by vxprinter's.
//
// PAPPL 1.3.1 (Debian 12's libpappl1 1.3.1-2) registers filters of its own
// for image/jpeg and image/png inside papplSystemCreate. They decode the
// whole image in the server's memory (a 3 KB JPEG that declares 16000 x
// 16000 pixels takes it to about 760 MB), and its PNG reader loops for
// ever on a truncated file. papplSystemAddMIMEFilter keeps the first filter
// of a source and destination and ignores later ones, and nothing removes
// one, so vxprinter's own filter, registered after papplSystemCreate
// returns, would never run. This file therefore defines
// papplSystemAddMIMEFilter in the executable: the library makes its two
// calls through its PLT, where the executable's definition comes first in
// the global symbol scope, and wherever PAPPL registers a filter of its
// own for image/jpeg or image/png this registers vxprinter's instead (which
// renders the image in a child process under limits); every other call goes
// on to the library's function (dlsym RTLD_NEXT). The executables export
// the symbol explicitly (printer_app/CMakeLists.txt). ImageFiltersReplaced,
// run when the system is created, fails closed: it also keeps this file in
// a program linked from the static library.
#include "image_filter_override.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

using AddFilterFunction = void (*)(pappl_system_t*, const char*, const char*,
                                   pappl_mime_filter_cb_t, void*);

constexpr const char* kImageTypes[] = {"image/jpeg", "image/png"};
constexpr unsigned kAllReplaced = (1u << std::size(kImageTypes)) - 1;

// Set before papplSystemCreate, on the main thread, before any other runs.
pappl_mime_filter_cb_t g_pfnImageFilter = nullptr;
void* g_pImageData = nullptr;
unsigned g_nReplaced = 0;  // bit i: PAPPL's filter for kImageTypes[i]

AddFilterFunction PapplAddFilter() {
  static const AddFilterFunction pfnAdd =
      reinterpret_cast<AddFilterFunction>(dlsym(RTLD_NEXT, "papplSystemAddMIMEFilter"));
  return pfnAdd;
}

// The index of an image type in kImageTypes, or -1.
int ImageTypeIndex(const char* pszType) {
  for (size_t i = 0; i < std::size(kImageTypes); ++i) {
    if (pszType != nullptr && std::strcmp(pszType, kImageTypes[i]) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// PAPPL's function, replaced for the library (see above): adds a filter
// from srctype to dsttype, vxprinter's image filter in place of PAPPL's own.
extern "C" void papplSystemAddMIMEFilter(pappl_system_t* system, const char* srctype,
                                         const char* dsttype, pappl_mime_filter_cb_t cb,
                                         void* data) {
  const AddFilterFunction pfnAdd = PapplAddFilter();
  if (pfnAdd == nullptr) return;  // ImageFiltersReplaced reports it
  const int nImage = ImageTypeIndex(srctype);
  if (nImage >= 0 && g_pfnImageFilter != nullptr && cb != g_pfnImageFilter) {
    cb = g_pfnImageFilter;
    data = g_pImageData;
    g_nReplaced |= 1u << nImage;
  }
  pfnAdd(system, srctype, dsttype, cb, data);
}

void ReplaceImageFilters(pappl_mime_filter_cb_t cb, void* data) {
  g_pfnImageFilter = cb;
  g_pImageData = data;
  g_nReplaced = 0;
}

bool ImageFiltersReplaced() {
  if (PapplAddFilter() != nullptr && g_nReplaced == kAllReplaced) return true;
  std::fprintf(stderr,
               "vxprinter: PAPPL's own JPEG and PNG filters could not be replaced (%s): "
               "not starting\n",
               PapplAddFilter() == nullptr ? "papplSystemAddMIMEFilter not in libpappl"
                                           : "papplSystemCreate did not call this program's "
                                             "papplSystemAddMIMEFilter");
  return false;
}
