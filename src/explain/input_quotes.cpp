// The copies of the names and of the flagged lines, each in one string
// reserved from its count (none in the page's build: input_quotes.h), and
// the temporary file that holds them and the places while deciding.
#include "explain/input_quotes.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ids.h"
#include "text/input_format.h"

inputQuotes::inputQuotes(std::string_view text, [[maybe_unused]] textPlaces& places,
                         slipLines flagged)
    : lines(std::move(flagged)) {
  const std::string_view body = withoutByteOrderMark(text);
  mark = body.size() != text.size();
  nothing = body.empty();
#ifdef __EMSCRIPTEN__
  lineText = body;
#else
  std::size_t bytes = 0;
  for (const slipLines::line& l : lines.lines) bytes += l.end - l.begin;
  lineText.reserve(bytes);
  for (slipLines::line& l : lines.lines) {
    const std::size_t begin = lineText.size();
    lineText.append(body.substr(l.begin, l.end - l.begin));
    l.begin = begin;
    l.end = lineText.size();
  }
  if (places.names.empty()) {  // the names as the compile copied them
    names = std::move(places.nameBytes);
    lengths = std::move(places.nameLengths);
    return;
  }
  bytes = 0;
  for (const std::string_view n : places.names) bytes += n.size();
  names.reserve(bytes);
  for (const std::string_view n : places.names) names.append(n);
  std::size_t from = 0;
  for (std::string_view& n : places.names) {
    n = std::string_view(names).substr(from, n.size());
    from += n.size();
  }
#endif
}

#ifndef __EMSCRIPTEN__
namespace {

bool put(std::FILE* f, const void* bytes, std::size_t n) {
  return n == 0 || std::fwrite(bytes, 1, n, f) == n;
}

void get(std::FILE* f, void* bytes, std::size_t n) {
  if (n != 0 && std::fread(bytes, 1, n, f) != n)
    throw std::runtime_error("cannot read back the names set aside");
}

// Calls each(v) for every vector of the places that nothing reads while
// deciding: the lines and the lists as written.
template <typename Each>
void eachVectorAside(textPlaces& places, Each each) {
  places.schemaLines.eachVector(each);
  places.dependencyLines.eachVector(each);
  places.schemasAsWritten.eachVector(each);
  places.leftsAsWritten.eachVector(each);
  places.rightsAsWritten.eachVector(each);
}

}  // namespace

// The names' bytes, their lengths, then each vector's count and bytes, in
// one file read back whole; the memory goes only once all is written.
bool inputQuotes::toFile(textPlaces& places) {
  aside.reset(std::tmpfile());
  if (!aside) return false;
  std::FILE* const f = aside.get();
  bool written = put(f, names.data(), names.size()) &&
                 put(f, lengths.data(), lengths.size() * sizeof(std::uint32_t));
  eachVectorAside(places, [&](auto& v) {
    const std::size_t n = v.size();
    written = written && put(f, &n, sizeof n) && put(f, v.data(), n * sizeof v[0]);
  });
  if (!written || std::fflush(f) != 0) {
    aside.reset();
    return false;
  }
  namesAside = lengths.size();
  namesBytes = names.size();
  std::string().swap(names);
  std::vector<std::uint32_t>().swap(lengths);
  eachVectorAside(places, [](auto& v) { std::decay_t<decltype(v)>().swap(v); });
  return true;
}

void inputQuotes::setAside(textPlaces& places, std::size_t fileBytes) {
  std::vector<std::string_view>& views = places.names;
  if (!views.empty()) {
    for (const std::string_view n : views)
      if (n.size() > UINT32_MAX) return;  // (kept as they are)
    lengths.reserve(views.size());
    for (const std::string_view n : views) lengths.push_back(static_cast<std::uint32_t>(n.size()));
    std::vector<std::string_view>().swap(views);
  }
  // What the decision holds grows with the names: where they are few,
  // its peak stays below the compile's, and the file would only cost.
  if (names.size() + lengths.size() * sizeof(std::uint32_t) >= fileBytes) toFile(places);
}

void inputQuotes::takeBack(textPlaces& places) {
  if (aside) {
    std::FILE* const f = aside.get();
    std::rewind(f);
    names.resize(namesBytes);
    get(f, &names[0], names.size());
    lengths.resize(namesAside);
    get(f, lengths.data(), lengths.size() * sizeof(std::uint32_t));
    eachVectorAside(places, [&](auto& v) {
      std::size_t n = 0;
      get(f, &n, sizeof n);
      v.resize(n);
      get(f, v.data(), n * sizeof v[0]);
    });
    aside.reset();
  }
}

void inputQuotes::makeViews(std::vector<std::string_view>& views) {
  if (!views.empty()) return;
  views.reserve(lengths.size());
  std::size_t from = 0;
  for (const std::uint32_t n : lengths) {
    if (n > names.size() - from) throw std::runtime_error("cannot read back the names set aside");
    views.push_back(std::string_view(names).substr(from, n));
    from += n;
  }
  std::vector<std::uint32_t>().swap(lengths);
}
#endif

std::unique_ptr<nameHints> hintsFromSchemas(const textPlaces& places, const compiled& c) {
  std::vector<std::string_view> inSchemas;
  stampSet seen(static_cast<std::size_t>(c.names));
  std::vector<int> buffer;
  for (std::size_t s = 0; s < c.schemas.size(); ++s)
    for (const int id : listAsWritten(places.schemasAsWritten, c.schemas, s, buffer))
      if (seen.add(id)) inSchemas.push_back(places.names[static_cast<std::size_t>(id)]);
  return std::make_unique<nameHints>(inSchemas);
}
