/*
 * Maps a discovery reply to its JSON fields; all but address must be present, since
 * FoundComputers::accept fills an empty address with the sender's.
 */
#include "discovery/discovery_response.hpp"

#include "api/wire_words.hpp"

namespace vtl {

using json::field;
using json::Record;

const Record<DiscoveryResponse>& json_record(json::Tag<DiscoveryResponse>) {
  using D = DiscoveryResponse;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // usable.
  static const Record<D> r = daemon_record<D>("struct DiscoveryResponse",
                           {
                               field("magic", &D::magic).required(),
                               field("name", &D::name).required(),
                               field("daemon_id", &D::daemon_id).required(),
                               field("version", &D::version).required(),
                               field("port", &D::port).required(),
                               field("setup_done", &D::setup_done).required(),
                               field("address", &D::address),
                           });
  return r;
}

}  // namespace vtl
