#pragma once
// The pairing form's checks and what the pairing job is given.
#include <string>
#include <string_view>
#include <variant>

namespace vtl {

enum class PairingProblem { no_address, no_password };

struct PairingJobArgs {
  std::string address;      // trimmed, not yet normalised
  std::string password;     // as typed: never trimmed
  std::string client_name;  // trimmed form name, else the deck's name
  std::string client_id;
};

// The form's fields checked in order: the address (after trimming), then
// the password (which may be all blanks).
std::variant<PairingProblem, PairingJobArgs> check_pairing_form(std::string_view address, std::string_view name,
                                                                std::string_view password,
                                                                std::string_view device_name,
                                                                std::string_view client_id);

}  // namespace vtl
