#include "link/pairing.hpp"

#include "util/text.hpp"

namespace vtl {

std::variant<PairingProblem, PairingJobArgs> check_pairing_form(std::string_view address, std::string_view name,
                                                                std::string_view password,
                                                                std::string_view device_name,
                                                                std::string_view client_id) {
  std::string_view addr = trim(address);
  if (addr.empty()) return PairingProblem::no_address;
  if (password.empty()) return PairingProblem::no_password;
  std::string_view client_name = trim(name);
  if (client_name.empty()) client_name = device_name;
  return PairingJobArgs{std::string(addr), std::string(password), std::string(client_name), std::string(client_id)};
}

}  // namespace vtl
