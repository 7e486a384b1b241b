/** Session settings of the local accounts service (the hosted defaults unless set). */
export interface AuthSettings {
  /** Lifetime of an access token. */
  accessTokenSeconds: number;
  /**
   * How long a spent refresh token still refreshes its session, so that two
   * windows refreshing at once do not sign each other out. Later reuse ends
   * the whole session.
   */
  refreshReuseSeconds: number;
}

export const DEFAULT_AUTH_SETTINGS: AuthSettings = { accessTokenSeconds: 3600, refreshReuseSeconds: 10 };

function seconds(value: string | undefined, name: string, fallback: number, minimum: number): number {
  if (value === undefined || value === '') return fallback;
  const parsed = Number(value);
  if (!Number.isInteger(parsed) || parsed < minimum)
    throw new Error(`${name} must be a whole number of seconds, at least ${minimum}`);
  return parsed;
}

/** TAVREL_LOCAL_ACCESS_TOKEN_SECONDS and TAVREL_LOCAL_REFRESH_REUSE_SECONDS, each optional. */
export function authSettingsFrom(env: Record<string, string | undefined>): AuthSettings {
  return {
    accessTokenSeconds: seconds(
      env.TAVREL_LOCAL_ACCESS_TOKEN_SECONDS,
      'TAVREL_LOCAL_ACCESS_TOKEN_SECONDS',
      DEFAULT_AUTH_SETTINGS.accessTokenSeconds,
      1,
    ),
    refreshReuseSeconds: seconds(
      env.TAVREL_LOCAL_REFRESH_REUSE_SECONDS,
      'TAVREL_LOCAL_REFRESH_REUSE_SECONDS',
      DEFAULT_AUTH_SETTINGS.refreshReuseSeconds,
      0,
    ),
  };
}
