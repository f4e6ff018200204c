// Must not compile: a reader over a temporary string would hand out dangling views.
// Built with -DTAVRO_CONTROL it reads an lvalue and must compile, which shows that
// the failure comes from the deleted overload and not from anything else.
#include <string>

#include "xml/ns_reader.h"
#include "xml/reader.h"

int main() {
#ifdef TAVRO_CONTROL
  std::string bytes = "<a/>";
  tavro::xml::Reader r(bytes);
  tavro::xml::NsReader ns(bytes);
#else
  tavro::xml::Reader r(std::string("<a/>"));
  tavro::xml::NsReader ns(std::string("<a/>"));
#endif
  (void)r;
  (void)ns;
  return 0;
}
