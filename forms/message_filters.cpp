/*
 * Keeps a process-wide list of message filters, each added at most once, and asks them in order of
 * addition with the dialog flag; the first filter to return true ends the search and marks the
 * message as handled.
 */
#include "forms/message_filters.h"

#include <algorithm>
#include <vector>

namespace forms {
namespace {

std::vector<MessageFilter>& messageFilters() {
  static std::vector<MessageFilter> filters;
  return filters;
}

}  // namespace

void addMessageFilter(MessageFilter filter) {
  auto& filters = messageFilters();
  if (std::find(filters.begin(), filters.end(), filter) == filters.end()) filters.push_back(filter);
}

void removeMessageFilter(MessageFilter filter) {
  auto& filters = messageFilters();
  filters.erase(std::remove(filters.begin(), filters.end(), filter), filters.end());
}

bool filterMessage(const MSG& message, bool dialog) {
  for (MessageFilter filter : messageFilters())
    if (filter(message, dialog)) return true;
  return false;
}

}  // namespace forms
