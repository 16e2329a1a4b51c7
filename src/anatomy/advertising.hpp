#pragma once
// The advertising stand-in of the desktop build: one process-wide instance that takes the
// viewer's requests for an interstitial advertisement. There is no advertising service on the
// desktop, so a request shows nothing; it returns at once and says so in the debug log.

namespace nw {

class Advertising {
  public:
    static Advertising& instance();

    // Asks for an interstitial to be shown when one is loaded. Never blocks.
    void showInterstitial();

    // Requests taken since start-up, for the debug overlay and the tests.
    int interstitialRequests() const { return interstitialRequests_; }

  private:
    Advertising() = default;
    int interstitialRequests_ = 0;
};

}  // namespace nw
