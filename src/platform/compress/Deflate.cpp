/*
 * Compresses a byte string into a raw DEFLATE stream. The input is first cut greedily into tokens,
 * literals or back-references, and the tokens are then taken in blocks. For each block the symbols
 * are counted, Huffman codes are built from the counts, and the exact bit cost of fixed and
 * dynamic codes is compared with a bound for storing the bytes as they are; the cheapest form goes
 * through one bit writer shared by the whole stream. Sizing and writing walk the same tokens in
 * the same way, so a change to one must be made in the other.
 */
#include "platform/compress/Deflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace rt {

namespace {

// The window must stay a power of two, because positions are masked with kWindow - 1 to find their
// slot.
constexpr int kWindow = 32768;
constexpr int kMinMatch = 3, kMaxMatch = 258;
// How many earlier places with the same three bytes are tried: enough for the game's recordings,
// bounded so a hostile input cannot make compressing slow.
constexpr int kMaxChain = 128;
// A match this long is taken without looking further.
constexpr int kNiceMatch = 128;
// Each block gets codes of its own, so the statistics can follow the data at the price of one
// header per block.
constexpr size_t kBlockTokens = 16384;
constexpr int kHashBits = 15;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code-length code's lengths are sent in.
constexpr std::array<uint8_t, 19> kClOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A literal (len 0, value the byte) or a match (len 3..258, value the distance).
struct Token {
  uint16_t len;
  // Distances reach 32768, which still fits in 16 unsigned bits.
  uint16_t value;
};

// Index of the last base not above len; the symbol sent is 257 plus it. Length 20 gives 12 (base
// 19), so symbol 269 with extra value 1. Searching from the top gives 258 its own code without
// extra bits, although 227 plus five extra bits would reach it too.
int lengthCode(int len) {
  int c = 28;
  while (kLengthBase[size_t(c)] > len) --c;
  return c;
}

// The same search for distances 1 to 32768: distance 100 gives code 13 (base 97, five extra bits),
// with extra value 3.
int distCode(int dist) {
  int c = 29;
  while (kDistBase[size_t(c)] > dist) --c;
  return c;
}

class BitWriter {
 public:
  // Packs from the lowest bit up. The value must have no bits set above `bits`, or they would run
  // into the next field. Fewer than 8 bits stay waiting between calls.
  void put(uint32_t value, int bits) {
    buf_ |= uint64_t(value) << n_;
    n_ += bits;
    while (n_ >= 8) {
      out_.push_back(char(buf_ & 0xFF));
      buf_ >>= 8;
      n_ -= 8;
    }
  }
  // Pads the begun byte with zero bits; on a byte boundary it adds nothing.
  void align() {
    if (n_ > 0) out_.push_back(char(buf_ & 0xFF));
    buf_ = 0;
    n_ = 0;
  }
  // Ends the stream: the last partial byte is flushed and the string is moved out, so this is the
  // writer's last call.
  std::string take() {
    align();
    return std::move(out_);
  }

 private:
  std::string out_;
  uint64_t buf_ = 0;
  int n_ = 0;
};

// Greedy matching over hash chains: head holds the latest position for each hash, prev the one
// before it, in a ring of one window. Of the candidates tried the longest match wins, and on equal
// length the nearest, since only a strictly longer one replaces it.
std::vector<Token> lz77(std::string_view data) {
  const auto* b = reinterpret_cast<const uint8_t*>(data.data());
  const int n = int(data.size());
  std::vector<Token> tokens;
  tokens.reserve(data.size() / 2 + 1);
  std::vector<int> head(size_t(1) << kHashBits, -1), prev(kWindow, -1);
  // Reads three bytes, so i + 2 must be inside the input. The mask drops the top bits of the first
  // byte, so different triples can share a chain.
  auto hash = [&](int i) { return ((b[i] << 10) ^ (b[i + 1] << 5) ^ b[i + 2]) & ((1 << kHashBits) - 1); };
  auto insert = [&](int i) {
    // The last two positions have no full triple to hash and are left out of the chains.
    if (i + kMinMatch > n) return;
    const int h = hash(i);
    prev[size_t(i & (kWindow - 1))] = head[size_t(h)];
    head[size_t(h)] = i;
  };
  for (int i = 0; i < n;) {
    int bestLen = 0, bestDist = 0;
    if (i + kMinMatch <= n) {
      // Near the end a match may only use the bytes that are left.
      const int maxLen = std::min(kMaxMatch, n - i);
      int cand = head[size_t(hash(i))];
      // Every candidate is compared byte by byte, so a chain entry overwritten by a later place
      // costs a try, never a wrong match.
      for (int chain = 0; cand >= 0 && cand < i && i - cand <= kWindow && chain < kMaxChain; ++chain) {
        int l = 0;
        while (l < maxLen && b[cand + l] == b[i + l]) ++l;
        if (l > bestLen) {
          bestLen = l;
          bestDist = i - cand;
          // Near the end the longest possible match may be shorter than kNiceMatch, so reaching
          // that also stops the search.
          if (l >= std::min(maxLen, kNiceMatch)) break;
        }
        cand = prev[size_t(cand & (kWindow - 1))];
      }
    }
    if (bestLen >= kMinMatch) {
      tokens.push_back({uint16_t(bestLen), uint16_t(bestDist)});
      // Every position inside the match enters the chains too, so later data can refer to its
      // middle.
      for (int k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
    } else {
      tokens.push_back({0, b[i]});
      insert(i);
      ++i;
    }
  }
  return tokens;
}

// Huffman code lengths of at most `limit` bits for these frequencies. While the tree is too deep
// the frequencies are halved (a used symbol stays used) and it is built again.
std::vector<uint8_t> codeLengths(std::vector<uint32_t> freq, int limit) {
  std::vector<uint8_t> lengths(freq.size(), 0);
  for (;;) {
    std::vector<int> leaves;
    for (size_t s = 0; s < freq.size(); ++s)
      if (freq[s]) leaves.push_back(int(s));
    if (leaves.empty()) return lengths;
    if (leaves.size() == 1) {
      lengths[size_t(leaves[0])] = 1;
      return lengths;
    }
    // Stable, so equal frequencies stay in symbol order and the lengths do not depend on the
    // library's sort.
    std::stable_sort(leaves.begin(), leaves.end(), [&](int a, int c) { return freq[size_t(a)] < freq[size_t(c)]; });
    struct Node {
      uint64_t weight;
      int left, right;  // -1 for a leaf
      int symbol;
    };
    std::vector<Node> nodes;
    for (int s : leaves) nodes.push_back({freq[size_t(s)], -1, -1, s});
    const size_t m = nodes.size();
    // Two queues replace a heap: sorted leaves from q1, merged nodes from q2. Merged weights come
    // out in rising order, so the lightest node is at one of the two fronts. Frequencies 1, 1, 2,
    // 4 give lengths 3, 3, 2, 1.
    size_t q1 = 0, q2 = m;
    auto pick = [&]() {
      // On a tie the leaf goes first, which keeps the tree shallower.
      if (q1 < m && (q2 >= nodes.size() || nodes[q1].weight <= nodes[q2].weight)) return int(q1++);
      return int(q2++);
    };
    while ((m - q1) + (nodes.size() - q2) > 1) {
      const int a = pick(), c = pick();
      nodes.push_back({nodes[size_t(a)].weight + nodes[size_t(c)].weight, a, c, -1});
    }
    int deepest = 0;
    // The node merged last is the root; the walk down from it gives each leaf its depth as its
    // code length.
    std::vector<std::pair<int, int>> stack{{int(nodes.size()) - 1, 0}};
    while (!stack.empty()) {
      auto [i, depth] = stack.back();
      stack.pop_back();
      const Node& nd = nodes[size_t(i)];
      if (nd.left < 0) {
        lengths[size_t(nd.symbol)] = uint8_t(depth);
        deepest = std::max(deepest, depth);
      } else {
        stack.push_back({nd.left, depth + 1});
        stack.push_back({nd.right, depth + 1});
      }
    }
    if (deepest <= limit) return lengths;
    // Rounding up keeps a used symbol at 1 or more. Repeated halving evens out the weights and so
    // flattens the tree.
    for (auto& f : freq)
      if (f) f = (f + 1) / 2;
    std::fill(lengths.begin(), lengths.end(), 0);
  }
}

// Canonical codes for the lengths (RFC 1951 3.2.2), bit-reversed for sending.
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
  std::array<int, 16> count{};
  for (uint8_t l : lengths) ++count[l];
  // Unused symbols must not move the first code of length 1.
  count[0] = 0;
  std::array<int, 16> next{};
  int code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    // First code of each length. Lengths 2, 1, 3, 3 give first codes 0, 2 and 6 for one, two and
    // three bits, so the symbols get 10, 0, 110 and 111 before reversal.
    code = (code + count[size_t(bits - 1)]) << 1;
    next[size_t(bits)] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    const int l = lengths[s];
    if (!l) continue;
    // Bit by bit through a carried value: the page's compiler (emscripten 3.1.6 with wasm SIMD)
    // vectorises the plain form, r |= ((c >> k) & 1) << (l - 1 - k), into wrong codes.
    int c = next[size_t(l)]++, r = 0;
    for (int k = 0; k < l; ++k) {
      r = (r << 1) | (c & 1);
      c >>= 1;
    }
    codes[s] = uint16_t(r);
  }
  return codes;
}

// A tree needs two codes for every inflater to take it.
void atLeastTwoUsed(std::vector<uint32_t>& freq) {
  int used = 0;
  for (uint32_t f : freq) used += f ? 1 : 0;
  for (size_t s = 0; used < 2 && s < freq.size(); ++s)
    if (!freq[s]) {
      freq[s] = 1;
      ++used;
    }
}

struct Codes {
  std::vector<uint8_t> litLen, dist;
};

Codes fixedCodes() {
  Codes c;
  // Symbols 286 and 287 are not sent but take part in the numbering: with them there are 152
  // eight-bit codes, so the nine-bit ones start at (48 + 152) * 2 = 400.
  c.litLen.assign(288, 8);
  for (int s = 144; s < 256; ++s) c.litLen[size_t(s)] = 9;
  for (int s = 256; s < 280; ++s) c.litLen[size_t(s)] = 7;
  c.dist.assign(30, 5);
  return c;
}

// The dynamic header's code lengths, run-length coded: (symbol 0..18, extra bits' value).
std::vector<std::pair<uint8_t, uint8_t>> runLengths(const std::vector<uint8_t>& seq) {
  std::vector<std::pair<uint8_t, uint8_t>> out;
  size_t i = 0;
  while (i < seq.size()) {
    const uint8_t v = seq[i];
    size_t run = 1;
    while (i + run < seq.size() && seq[i + run] == v) ++run;
    if (v == 0 && run >= 3) {
      size_t left = run;
      while (left >= 11) {
        const size_t r = std::min<size_t>(left, 138);
        out.push_back({18, uint8_t(r - 11)});
        left -= r;
      }
      if (left >= 3) {
        out.push_back({17, uint8_t(left - 3)});
        left = 0;
      }
      for (; left > 0; --left) out.push_back({0, 0});
    } else if (v != 0 && run >= 4) {
      // The value goes out once first, because 16 can only repeat what precedes it. Eight fives
      // become 5, a 16 for six more, and 5.
      out.push_back({v, 0});
      size_t left = run - 1;
      while (left >= 3) {
        const size_t r = std::min<size_t>(left, 6);
        out.push_back({16, uint8_t(r - 3)});
        left -= r;
      }
      for (; left > 0; --left) out.push_back({v, 0});
    } else {
      for (size_t k = 0; k < run; ++k) out.push_back({v, 0});
    }
    i += run;
  }
  return out;
}

constexpr int clExtraBits(uint8_t sym) { return sym == 16 ? 2 : sym == 17 ? 3 : sym == 18 ? 7 : 0; }

struct Dynamic {
  Codes codes;
  size_t hlit = 257, hdist = 1, hclen = 4;
  std::vector<uint8_t> clLengths;
  std::vector<std::pair<uint8_t, uint8_t>> rle;
  // Bits of the code description alone, without the three bits that open a block.
  uint64_t headerBits = 0;
};

Dynamic dynamicCodes(const std::vector<uint32_t>& litFreq, const std::vector<uint32_t>& distFreq) {
  Dynamic d;
  auto lf = litFreq, df = distFreq;
  // Works on copies, so the caller's counts stay as they were.
  atLeastTwoUsed(lf);
  atLeastTwoUsed(df);
  d.codes.litLen = codeLengths(lf, 15);
  d.codes.dist = codeLengths(df, 15);
  // Trailing unused symbols are not sent. The end-of-block symbol, 256, is counted in each block,
  // so at least 257 lengths remain.
  d.hlit = 286;
  while (d.hlit > 257 && d.codes.litLen[d.hlit - 1] == 0) --d.hlit;
  d.hdist = 30;
  while (d.hdist > 1 && d.codes.dist[d.hdist - 1] == 0) --d.hdist;
  std::vector<uint8_t> seq(d.codes.litLen.begin(), d.codes.litLen.begin() + long(d.hlit));
  // Both sets of lengths form one sequence, so a run may cross from the literal lengths into the
  // distances.
  seq.insert(seq.end(), d.codes.dist.begin(), d.codes.dist.begin() + long(d.hdist));
  d.rle = runLengths(seq);
  std::vector<uint32_t> clFreq(19, 0);
  for (auto [sym, extra] : d.rle) ++clFreq[sym];
  atLeastTwoUsed(clFreq);
  // These lengths are sent in three bits each, hence the limit of 7.
  d.clLengths = codeLengths(clFreq, 7);
  d.hclen = 19;
  while (d.hclen > 4 && d.clLengths[kClOrder[d.hclen - 1]] == 0) --d.hclen;
  d.headerBits = 5 + 5 + 4 + 3 * d.hclen;
  for (auto [sym, extra] : d.rle) d.headerBits += d.clLengths[sym] + uint64_t(clExtraBits(sym));
  return d;
}

// Exact size of what writeTokens puts out for the same range and codes, end-of-block symbol
// included.
uint64_t tokenBits(const std::vector<Token>& tokens, size_t from, size_t to, const Codes& c) {
  uint64_t bits = c.litLen[256];
  for (size_t i = from; i < to; ++i) {
    const Token& t = tokens[i];
    if (t.len == 0) {
      bits += c.litLen[t.value];
    } else {
      const int lc = lengthCode(t.len), dc = distCode(t.value);
      bits += c.litLen[size_t(257 + lc)] + kLengthExtra[size_t(lc)] + c.dist[size_t(dc)] + kDistExtra[size_t(dc)];
    }
  }
  return bits;
}

void writeTokens(BitWriter& w, const std::vector<Token>& tokens, size_t from, size_t to, const Codes& c) {
  const auto lit = canonicalCodes(c.litLen), dist = canonicalCodes(c.dist);
  for (size_t i = from; i < to; ++i) {
    const Token& t = tokens[i];
    if (t.len == 0) {
      w.put(lit[t.value], c.litLen[t.value]);
      continue;
    }
    const int lc = lengthCode(t.len), dc = distCode(t.value);
    w.put(lit[size_t(257 + lc)], c.litLen[size_t(257 + lc)]);
    // Extra bits follow their symbol directly, and the length comes before the distance.
    if (kLengthExtra[size_t(lc)]) w.put(uint32_t(t.len - kLengthBase[size_t(lc)]), kLengthExtra[size_t(lc)]);
    w.put(dist[size_t(dc)], c.dist[size_t(dc)]);
    if (kDistExtra[size_t(dc)]) w.put(uint32_t(t.value - kDistBase[size_t(dc)]), kDistExtra[size_t(dc)]);
  }
  w.put(lit[256], c.litLen[256]);
}

}  // namespace

std::string deflateRaw(std::string_view data) {
  const std::vector<Token> tokens = lz77(data);
  const Codes fixed = fixedCodes();
  BitWriter w;
  // Empty input still needs a final block: the end symbol alone, ten bits in all, which gives the
  // bytes 03 00.
  if (tokens.empty()) {
    w.put(1, 1);
    w.put(1, 2);
    writeTokens(w, tokens, 0, 0, fixed);
    return w.take();
  }
  size_t at = 0;  // input bytes behind the block
  for (size_t from = 0; from < tokens.size();) {
    const size_t to = std::min(tokens.size(), from + kBlockTokens);
    const bool last = to == tokens.size();
    size_t bytes = 0;
    std::vector<uint32_t> litFreq(286, 0), distFreq(30, 0);
    for (size_t i = from; i < to; ++i) {
      const Token& t = tokens[i];
      bytes += t.len ? t.len : 1;
      if (t.len == 0) ++litFreq[t.value];
      else {
        ++litFreq[size_t(257 + lengthCode(t.len))];
        ++distFreq[size_t(distCode(t.value))];
      }
    }
    // writeTokens ends each coded block with this symbol, so it needs a code.
    ++litFreq[256];
    const Dynamic dyn = dynamicCodes(litFreq, distFreq);
    const uint64_t fixedBits = 3 + tokenBits(tokens, from, to, fixed);
    const uint64_t dynamicBits = 3 + dyn.headerBits + tokenBits(tokens, from, to, dyn.codes);
    // For each piece of up to 65535 bytes: three opening bits, at most seven of padding and 32 for
    // the length and its complement. 100 bytes count as 42 + 800 = 842 bits.
    const uint64_t storedBits = ((bytes + 65534) / 65535) * (3 + 7 + 32) + 8 * uint64_t(bytes);
    if (storedBits < fixedBits && storedBits < dynamicBits) {
      for (size_t done = 0; done < bytes;) {
        const size_t len = std::min<size_t>(bytes - done, 65535);
        // Only the last piece of the last block carries the final flag.
        w.put(last && done + len == bytes ? 1 : 0, 1);
        w.put(0, 2);
        // The length field starts on a byte boundary, so the padding must come after the three
        // opening bits.
        w.align();
        w.put(uint32_t(len), 16);
        w.put(uint32_t(len) ^ 0xFFFFu, 16);
        for (size_t k = 0; k < len; ++k) w.put(uint8_t(data[at + done + k]), 8);
        done += len;
      }
    } else if (fixedBits <= dynamicBits) {
      w.put(last ? 1 : 0, 1);
      w.put(1, 2);
      writeTokens(w, tokens, from, to, fixed);
    } else {
      w.put(last ? 1 : 0, 1);
      w.put(2, 2);
      w.put(uint32_t(dyn.hlit - 257), 5);
      w.put(uint32_t(dyn.hdist - 1), 5);
      w.put(uint32_t(dyn.hclen - 4), 4);
      for (size_t k = 0; k < dyn.hclen; ++k) w.put(dyn.clLengths[kClOrder[k]], 3);
      const auto cl = canonicalCodes(dyn.clLengths);
      for (auto [sym, extra] : dyn.rle) {
        w.put(cl[sym], dyn.clLengths[sym]);
        if (clExtraBits(sym)) w.put(extra, clExtraBits(sym));
      }
      writeTokens(w, tokens, from, to, dyn.codes);
    }
    // Matches advance this by their full length, so it stays in step with the tokens whichever
    // form the block took.
    at += bytes;
    from = to;
  }
  return w.take();
}

}  // namespace rt
