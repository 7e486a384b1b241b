import { authError } from './sessions';

/**
 * Attempts per key (an address, a factor) in a sliding window. Refused
 * attempts do not count, so a caller who waits gets through again.
 */
export class AttemptLimiter {
  private readonly attempts = new Map<string, number[]>();

  constructor(
    private readonly max: number,
    private readonly windowMs: number,
    private readonly now: () => number = Date.now,
  ) {}

  /** Counts one attempt for `key`, or throws the service's rate-limit answer once the window is full. */
  take(key: string): void {
    const now = this.now();
    const recent = (this.attempts.get(key) ?? []).filter((at) => at > now - this.windowMs);
    if (recent.length >= this.max) {
      this.attempts.set(key, recent);
      throw authError(429, 'over_request_rate_limit', 'Request rate limit reached');
    }
    recent.push(now);
    this.attempts.set(key, recent);
    if (this.attempts.size > 10_000) this.forgetIdle(now);
  }

  private forgetIdle(now: number): void {
    for (const [key, times] of this.attempts) {
      if (times.every((at) => at <= now - this.windowMs)) this.attempts.delete(key);
    }
  }
}

const FIVE_MINUTES = 5 * 60_000;

/** The hosted service's bucket size: 30 requests per five minutes. */
export interface AuthLimits {
  /** Password sign-ins per address. */
  signIn: AttemptLimiter;
  /** Code checks per factor. */
  factorVerify: AttemptLimiter;
}

export function hostedLimits(): AuthLimits {
  return { signIn: new AttemptLimiter(30, FIVE_MINUTES), factorVerify: new AttemptLimiter(30, FIVE_MINUTES) };
}
