# Sourced by the scripts that fetch from the Debian archive: they take the
# archive this machine's apt uses, so that they work behind a local mirror
# or a proxy as apt itself does, and no archive is named in the project.
#   VTL_DEBIAN_MIRROR    the archive's URI, instead of the apt sources' one
#   VTL_DEBIAN_SECURITY  the security archive's URI, likewise

# "URI suite" for each enabled deb entry with the main component, in apt's
# order: its source list, then its source parts' one-line .list and deb822
# .sources files by name (/etc/apt/sources.list and sources.list.d/ unless
# apt is configured otherwise).
apt_main_entries() {
  local f list="" parts=""
  eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d 2>/dev/null)"
  for f in ${list:+"$list"} ${parts:+"${parts%/}"/*}; do
    [ -r "$f" ] && [ -f "$f" ] || continue
    case "$f" in
      "$list" | *.list)
        awk '{ sub(/#.*/, ""); gsub(/\[[^]]*\]/, "") }
             $1 == "deb" { for (i = 4; i <= NF; i++) if ($i == "main") { print $2, $3; break } }' "$f"
        ;;
      *.sources)
        awk 'function flush(   i, j, nu, ns, u, s) {
               gsub(/[ \t]+/, " ", f["types"]); gsub(/[ \t]+/, " ", f["components"])
               if (f["types"] ~ /(^| )deb( |$)/ && f["components"] ~ /(^| )main( |$)/ && f["enabled"] !~ /[Nn][Oo]/) {
                 nu = split(f["uris"], u, " "); ns = split(f["suites"], s, " ")
                 for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print u[i], s[j]
               }
               split("", f); key = ""
             }
             /^[ \t]*#/ { next }
             /^[ \t]*$/ { flush(); next }
             /^[ \t]/ { if (key != "") f[key] = f[key] " " $0; next }
             { key = tolower($0); sub(/:.*/, "", key); v = $0; sub(/^[^:]*:/, "", v); f[key] = v }
             END { flush() }' "$f"
        ;;
    esac
  done
}

# This system's own release name (bookworm on Debian 12), or nothing.
own_codename() {
  (. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
}

# The releases an archive entry may name: "bookworm", or "bookworm or" this
# system's own.
wanted_releases() {
  local own
  own="$(own_codename)"
  if [ -n "$own" ] && [ "$own" != bookworm ]; then echo "bookworm or $own"; else echo bookworm; fi
}

# The Debian archive's URI: VTL_DEBIAN_MIRROR, else the first apt entry of
# bookworm or of this system's own release; nothing when there is none.
debian_archive() {
  if [ -n "${VTL_DEBIAN_MIRROR:-}" ]; then
    echo "${VTL_DEBIAN_MIRROR%/}"
    return
  fi
  apt_main_entries | awk -v own="$(own_codename)" '$2 == "bookworm" || (own != "" && $2 == own) { print $1; exit }' \
    | sed 's:/*$::'
}

# The security archive's URI for `suite` (its <suite>-security entry):
# VTL_DEBIAN_SECURITY, else the apt sources' one; nothing when there is none.
debian_security_archive() {
  if [ -n "${VTL_DEBIAN_SECURITY:-}" ]; then
    echo "${VTL_DEBIAN_SECURITY%/}"
    return
  fi
  apt_main_entries | awk -v s="$1-security" '$2 == s { print $1; exit }' | sed 's:/*$::'
}

# apt's own proxy settings, as options for another apt (one per line).
apt_proxy_options() {
  local scheme value
  for scheme in http https; do
    value=""
    eval "$(apt-config shell value "Acquire::$scheme::Proxy" 2>/dev/null)"
    [ -n "$value" ] && echo "Acquire::$scheme::Proxy=$value"
  done
  return 0
}
