// Tested by tests/cpp/pdf/metadata_writer_test.cpp.
#include "pdf/detail/metadata_writer.h"

namespace tavro::pdf::detail {

// Produces the document-level description in two forms that must agree. Both title writers use the
// given title, or kDefaultTitle when a tagged file or the packet has none. The information
// dictionary passes plain text to the writer's text_string, while the packet is assembled as raw
// XML, so its title goes through the entity escaping here first. The catalog entries go into a
// dictionary the caller already has open, whereas the dictionary and metadata writers emit whole
// objects and must be called between objects.
std::string escape_xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Each input byte is looked at once, so the "&" of an entity just written is not escaped
    // again: "a<b" gives "a&lt;b". Bytes of multi-byte UTF-8 characters are all above 127 and pass
    // through unchanged.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

void write_catalog_document_entries(ObjectWriter& w, bool tagged, const std::optional<std::string>& language,
                                    ObjectNumber metadata) {
  if (tagged) {
    w.key("MarkInfo");
    w.begin_dict();
    w.key("Marked"); w.boolean(true);
    w.key("Suspects"); w.boolean(false);
    w.end_dict();
    w.key("Lang"); w.text_string(language ? std::string_view(*language) : kUndeterminedLanguage);
    w.key("ViewerPreferences");
    w.begin_dict();
    w.key("DisplayDocTitle"); w.boolean(true);
    w.end_dict();
  }
  if (metadata != 0) {
    w.key("Metadata"); w.ref(metadata);
  }
}

// False means object 3 was not written, so the trailer must not refer to it.
bool write_information_dictionary(ObjectWriter& w, const std::optional<DocumentInfo>& info, bool tagged) {
  if (!info && !tagged) return false;
  w.begin_object(kInfoObject);
  w.begin_dict();
  if (info && info->title) {
    w.key("Title"); w.text_string(*info->title);
  } else if (tagged) {
    w.key("Title"); w.text_string(kDefaultTitle);
  }
  if (info) {
    // Pointers to the optionals avoid copying the strings. An absent field gets no key, but a
    // present empty one is still written.
    const std::pair<std::string_view, const std::optional<std::string>*> entries[] = {
        {"Author", &info->author}, {"Subject", &info->subject}, {"Keywords", &info->keywords},
        {"Creator", &info->creator}};
    for (const auto& [key, value] : entries) {
      if (*value) {
        w.key(key);
        w.text_string(**value);
      }
    }
  }
  w.key("Producer"); w.text_string(kProducer);
  w.end_dict();
  w.end_object();
  return true;
}

std::string xmp_packet(const std::optional<DocumentInfo>& info) {
  const std::string_view title = info && info->title ? std::string_view(*info->title) : kDefaultTitle;
  std::string packet;
  // The three bytes are the UTF-8 byte order mark, by which a packet scanner recognises the
  // encoding.
  packet += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  packet += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
  packet += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
  packet +=
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\">\n";
  packet += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">";
  packet += escape_xml_text(title);
  packet += "</rdf:li></rdf:Alt></dc:title>\n";
  packet += "<pdfuaid:part>1</pdfuaid:part>\n";
  packet += "</rdf:Description>\n";
  packet += "</rdf:RDF>\n";
  packet += "</x:xmpmeta>\n";
  packet += "<?xpacket end=\"w\"?>";
  return packet;
}

void write_xmp_metadata(ObjectWriter& w, ObjectNumber number, const std::optional<DocumentInfo>& info) {
  // The packet must stay alive through the call, since stream_object takes only a view of it.
  const std::string packet = xmp_packet(info);
  w.stream_object(number, packet, [&] {
    w.key("Type"); w.name("Metadata");
    w.key("Subtype"); w.name("XML");
  });
}

}  // namespace tavro::pdf::detail
