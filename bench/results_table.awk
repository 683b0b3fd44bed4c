# Turns the output of bench/run.sh into the Markdown table of RESULTS.md:
# thousands separated, the time as a ratio to the floor, the peak memory
# beside 3x the file plus 20 MB (in bold when above it), and how the time
# grows per doubling of the dependencies since the case before of the same
# family, names and schemas (of the same family, for the chains).
function grouped(x,    s, sign) {
  if (x !~ /^[0-9]+$/) return x
  s = ""
  while (length(x) > 3) { s = "," substr(x, length(x) - 2) s; x = substr(x, 1, length(x) - 3) }
  return x s
}
function number(x) { return x ~ /^[0-9.]+$/ }
/^#/ { next }
/^case / {
  explain = ($12 == "explain_s")
  printf "| case | deps | schemas | MB | verdict | seconds | seconds / floor | per doubling | peak MiB | 3x file + 20 MB, MiB | floor s | model s |"
  if (explain) printf " explain s | all s |"
  print ""
  printf "|---|--:|--:|--:|---|--:|--:|--:|--:|--:|--:|--:|"
  if (explain) printf "--:|--:|"
  print ""
  next
}
NF >= 11 {
  c = $1; family = $2; deps = $3; schemas = $5; mb = $6; verdict = $7
  seconds = $8; rss = $9; load = $10; model = $11
  ratio = (number(seconds) && number(load) && load > 0) ? sprintf("%.1fx", seconds / load) : "-"
  limit = number(mb) ? sprintf("%.1f", (3 * mb * 1e6 + 20e6) / 1048576) : "-"
  if (number(rss) && number(mb) && rss * 1048576 > 3 * mb * 1e6 + 20e6) rss = "**" rss "**"
  split(c, part, "-")
  key = (part[2] == "0" || family == "chain") ? family : family "-" part[3] "-" part[4]
  half = "-"
  if ((key in lastDeps) && deps > lastDeps[key] && number(seconds) && number(lastSeconds[key]))
    half = sprintf("%.2fx", exp(log(seconds / lastSeconds[key]) * log(2) / log(deps / lastDeps[key])))
  lastDeps[key] = deps; lastSeconds[key] = seconds
  printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |", c, grouped(deps),
    grouped(schemas), mb, verdict, seconds, ratio, half, rss, limit, load, model
  if (explain) printf " %s | %s |", $12, $13
  print ""
}
