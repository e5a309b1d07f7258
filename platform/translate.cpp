// SPDX-License-Identifier: GPL-3.0-or-later
// The locale and VOK's catalogue: set up once from the environment, then asked for each text.
#include "platform/translate.h"

#include <libintl.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <string_view>

#include "platform/process.h"
#include "platform/text.h"

#ifndef VOK_LOCALE_RELATIVE_DIR
#define VOK_LOCALE_RELATIVE_DIR "../share/locale"
#endif

namespace {

// gettext's own separator between a context and its text (pgettext, which glibc's libintl.h
// does not offer, joins them the same way).
constexpr char kContextSeparator = '\004';

bool IsDirectory(const std::string& path) {
  struct stat facts;
  return ::stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

// The catalogues as the build tree holds them beside the programs, else where the install put
// them relative to bin/; empty, leaving gettext's own default, when the executable is unknown.
std::string LocaleDirectory() {
  const std::string executable = ExecutableDirectory();
  if (executable.empty()) return {};
  const std::string built = executable + "/locale";
  if (IsDirectory(built)) return built;
  return executable + "/" + VOK_LOCALE_RELATIVE_DIR;
}

}  // namespace

void SetUpTranslation() {
  std::setlocale(LC_ALL, "");
  if (const std::string directory = LocaleDirectory(); !directory.empty()) {
    ::bindtextdomain(kTextDomain, directory.c_str());
  }
  // The window and the terminal both take UTF-8, whatever character set the locale names.
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
  ::textdomain(kTextDomain);
}

// Each lookup names VOK's domain: a library in the process that calls textdomain() for its own
// words changes nothing here.
const char* Translate(const char* text) { return ::dcgettext(kTextDomain, text, LC_MESSAGES); }

const char* TranslatePlural(const char* singular, const char* plural, unsigned long count) {
  return ::dcngettext(kTextDomain, singular, plural, count, LC_MESSAGES);
}

const char* TranslateInContext(const char* context, const char* text) {
  std::string key = context;
  key += kContextSeparator;
  key += text;
  const char* found = ::dcgettext(kTextDomain, key.c_str(), LC_MESSAGES);
  // Untranslated, gettext hands back the key itself, which lives only as long as this call.
  return found == key.c_str() ? text : found;
}

std::string TranslateCount(const PluralText& text, long count) {
  const auto forms = static_cast<unsigned long>(count < 0 ? -count : count);
  return FormatText(TranslatePlural(text.singular, text.plural, forms), count);
}

std::string CatalogueLanguage() {
  // The empty text's translation is the catalogue's header, one "Field: value" a line.
  const std::string header = ::dcgettext(kTextDomain, "", LC_MESSAGES);
  constexpr std::string_view kField = "Language:";
  for (std::size_t line = 0; line < header.size();) {
    const std::size_t end = std::min(header.find('\n', line), header.size());
    if (std::string_view(header).substr(line, end - line).starts_with(kField)) {
      const std::size_t value = header.find_first_not_of(' ', line + kField.size());
      return value < end ? header.substr(value, header.find_first_of(" \n", value) - value) : std::string();
    }
    line = end + 1;
  }
  return {};
}
