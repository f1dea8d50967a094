#include "activity/ActivityCategory.h"

#include <cstddef>

namespace tallyvane::ActivityCategories {
namespace {

struct Entry {
  std::string_view rawValue;
  std::string_view criteria;
};

// Indexed by the category's position in `allCases`.
constexpr std::array<Entry, 15> entries = {{
    {"development",
     "Writing, debugging or testing software and operating technical infrastructure. Use review for "
     "primarily reviewing someone else's deliverable."},
    {"design", "Creating or editing visual designs, interfaces, illustrations, audio or video."},
    {"writing", "Writing or editing documents, reports, articles, proposals or other substantive text."},
    {"research",
     "Reading or comparing reference material or investigating a topic. Use training for a structured "
     "course or tutorial."},
    {"communication",
     "Reading or writing messages or email. Does not imply the conversation is work-related."},
    {"meetings", "Participating in a live call or meeting, with visible evidence of an ongoing session."},
    {"planning", "Organizing tasks, schedules, roadmaps or project requirements."},
    {"administration", "Bookkeeping, invoices, expenses, HR, account management or business operations."},
    {"sales", "Prospecting, sales pipeline or CRM work, proposals and business development."},
    {"marketing", "Planning, running or analyzing advertising, launch campaigns, SEO or audience outreach."},
    {"support", "Handling customer support requests, tickets or troubleshooting for customers."},
    {"training",
     "Taking a structured course, tutorial, workshop or training session to learn a skill. Use research "
     "for open-ended investigation or reference lookups."},
    {"review",
     "Reviewing someone else's code, designs, documents or other deliverables and providing feedback."},
    {"personal", "Personal errands, entertainment, recreational gaming or leisure browsing."},
    {"unknown", "Insufficient, conflicting or ambiguous evidence; no category clearly fits."},
}};

}  // namespace

std::size_t index(ActivityCategory category) {
  return static_cast<std::size_t>(category);
}

std::string_view rawValue(ActivityCategory category) {
  return entries.at(index(category)).rawValue;
}

std::optional<ActivityCategory> fromRawValue(std::string_view text) {
  for (ActivityCategory category : allCases) {
    if (rawValue(category) == text) {
      return category;
    }
  }
  return std::nullopt;
}

std::string_view criteria(ActivityCategory category) {
  return entries.at(index(category)).criteria;
}

std::string title(ActivityCategory category) {
  std::string text(rawValue(category));
  // Raw values are lower-case ASCII, so an ASCII upper-casing of the first letter is exact.
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace tallyvane::ActivityCategories
