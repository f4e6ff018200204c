// The namespace-resolved tree dump of the document corpus checks, built once more into
// the model tests, so that the numbering corpus check compares parts the same way.
#include "document/xml_tree_dump.cpp"  // NOLINT(bugprone-suspicious-include)
