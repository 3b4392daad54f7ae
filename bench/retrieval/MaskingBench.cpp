// Masking throughput: one PIIRedactionSession masks a contract-like text of about 1 MB with
// personal and company names, telephone numbers, postal addresses, e-mail addresses and the
// odd identifier, as the cloud path masks a request. Prints characters per second (median of
// five runs, each with a fresh session) and what was replaced.
//
// Run: build/release/bench/retrieval/vantorel-masking-bench [bytes]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KestrovaEngine/platform/UnicodeText.h"
#include "KestrovaEngine/retrieval/PIIRedactionSession.h"
#include "bench/common/Arguments.h"

using namespace kestrova;
using Clock = std::chrono::steady_clock;

namespace {

std::string contractText(std::size_t bytes) {
    const std::vector<std::string> people = {"John Smith",   "Maria Garcia", "Robert Johnson",
                                             "Emily Chen",   "David Okafor", "Sarah Miller",
                                             "James Wilson", "Linda Nguyen"};
    const std::vector<std::string> companies = {"Acme Holdings LLC", "Northwind Traders, Inc.",
                                                "Blue River Bank", "Summit Partners LLP",
                                                "Harbor Logistics Corp."};
    const std::vector<std::string> streets = {"Main Street", "Oak Avenue", "Elm Road",
                                              "Lakeview Drive", "Market Blvd."};
    const std::vector<std::string> cities = {"Springfield, IL 62704", "Austin, TX 78701",
                                             "Portland, OR 97205", "Columbus, OH 43215"};
    std::string text;
    int n = 0;
    while (text.size() < bytes) {
        const std::string& person = people[n % people.size()];
        const std::string& other = people[(n * 3 + 1) % people.size()];
        const std::string& company = companies[n % companies.size()];
        std::string phone = "(312) 555-" + std::to_string(1000 + n % 9000);
        std::string address = std::to_string(100 + n % 900) + " " + streets[n % streets.size()] +
                              ", Suite " + std::to_string(n % 50 + 1) + ", " +
                              cities[n % cities.size()];
        text += "Section " + std::to_string(n + 1) + ". This Agreement is entered into by " +
                person + " on behalf of " + company + ", with offices at " + address +
                ", and Mr. " + other.substr(other.find(' ') + 1) +
                " as guarantor. Notices shall be given in writing to " + person + " at " + phone +
                " or by e-mail to legal" + std::to_string(n) +
                "@example.com. The Tenant shall pay the monthly rent of $" +
                std::to_string(2000 + n % 700) +
                ".00 within thirty (30) days after the invoice date, and any amount not paid "
                "when due shall accrue interest at one and one-half percent per month. The "
                "Landlord may terminate this Agreement upon a material breach that is not cured "
                "within ten (10) business days after written notice.\n\n";
        ++n;
    }
    text.resize(bytes);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const char* usage = "vantorel-masking-bench [BYTES=1048576]";
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    const auto bytes =
        static_cast<std::size_t>(bench::positionalCount(argc, argv, 1, "BYTES", 1 << 20, 1, usage));
    const std::string text = contractText(bytes);
    const double characters = static_cast<double>(unicode::graphemeCount(text));

    std::vector<double> seconds;
    int replaced = 0;
    std::size_t maskedSize = 0;
    for (int run = 0; run < 5; ++run) {
        PIIRedactionSession session;
        Clock::time_point t0 = Clock::now();
        std::string masked = session.redact(text);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        replaced = session.totalRedactedCount();
        maskedSize = masked.size();
        if (run == 0) {
            std::printf("replaced per category:");
            for (const auto& [category, count] : session.countsByCategory()) {
                std::printf(" %s %d", std::string(rawValue(category)).c_str(), count);
            }
            std::printf("\n");
        }
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("masked %.0f characters (%zu bytes) in %.3f s (median of 5; best %.3f s)\n",
                characters, text.size(), median, seconds.front());
    std::printf("  %.0f characters per second; %d spans replaced; masked text %zu bytes\n",
                characters / median, replaced, maskedSize);
    return 0;
}
