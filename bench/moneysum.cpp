// Exact sums against sums of doubles: 300,000 amounts as books hold them
// (fixed seed: nine in ten whole cents, the rest of three decimals, of either
// sign), each sum rounded to cents after every amount, as a running balance
// is printed. Medians of --rounds runs (default 21), processor ms:
//   doubles       the amounts added as doubles, RoundCents of the sum;
//   exact sum     the amounts added to a MoneySum, its rounded();
//   products      a quantity of up to four decimals times a price of up to
//                 six, as a MoneySum, added; the sum rounded once;
//   ratio         exact sum / doubles.
// A checksum of the figures follows, so that no loop is left out.
//
//   bench_moneysum [--rounds N] [--only doubles|exact|products]
//
// --only runs one of the three (to time it as a whole process).

#include "data/centsums.h"
#include "data/values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kAmounts = 300000;

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// An amount of `places` decimals below `whole`, as the double its text reads as.
double amountOf(std::mt19937_64 &rng, long long whole, int places)
{
    const long long scale = places == 2 ? 100 : 1000;
    const long long units = (long long)(rng() % quint64(whole * scale));
    const double x = std::stod(std::to_string(units / scale) + "." + std::to_string(scale + units % scale).substr(1));
    return rng() % 3 == 0 ? -x : x;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 21;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else {
            std::fprintf(stderr, "bench_moneysum [--rounds N] [--only doubles|exact|products]\n");
            return 2;
        }
    }
    std::mt19937_64 rng(114);
    std::vector<double> amounts, quantities, prices;
    for (int i = 0; i < kAmounts; ++i) {
        amounts.push_back(amountOf(rng, 100000, i % 10 == 9 ? 3 : 2));
        quantities.push_back(double(rng() % 1000000) / 10000.0);
        prices.push_back(double(rng() % 100000000) / 1000000.0);
    }
    double check = 0;
    auto timed = [&](auto &&loop) {
        std::vector<double> ms;
        for (int r = 0; r < rounds; ++r) {
            const double start = processorMs();
            check += loop();
            ms.push_back(processorMs() - start);
        }
        return median(ms);
    };
    double doubles = 0, exact = 0, products = 0;
    if (only.empty() || only == "doubles")
        doubles = timed([&] {
            double sum = 0, figures = 0;
            for (const double x : amounts) {
                sum += x;
                figures += RoundCents(sum);
            }
            return figures;
        });
    if (only.empty() || only == "exact")
        exact = timed([&] {
            MoneySum sum;
            double figures = 0;
            for (const double x : amounts) {
                sum.add(x);
                figures += sum.rounded();
            }
            return figures;
        });
    if (only.empty() || only == "products")
        products = timed([&] {
            // As the stock's value at the price: summed per row, the sum read once.
            MoneySum sum;
            for (int i = 0; i < kAmounts; ++i)
                sum += MoneySum::product(quantities[size_t(i)], prices[size_t(i)]);
            return sum.rounded();
        });
    std::printf("amounts        %d\n", kAmounts);
    std::printf("doubles        %.2f ms\n", doubles);
    std::printf("exact sum      %.2f ms\n", exact);
    std::printf("products       %.2f ms\n", products);
    if (doubles > 0 && exact > 0)
        std::printf("ratio          %.2f\n", exact / doubles);
    std::printf("checksum       %.2f\n", check);
    return 0;
}
