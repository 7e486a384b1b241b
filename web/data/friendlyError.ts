const FRIENDLY_TEXTS: ReadonlyArray<readonly [RegExp, string]> = [
  [/invalid login credentials/i, 'Wrong email or password.'],
  [/email not confirmed/i, 'Please confirm your email first — check your inbox.'],
  [/user already registered/i, 'An account with this email already exists. Try signing in.'],
  [/password should be at least/i, 'Password is too short (at least 8 characters).'],
  [
    /invalid totp code|invalid mfa|otp[\s\S]*(expired|invalid)/i,
    "That code didn't work. Codes change every 30 seconds — try the current one.",
  ],
  [/rate limit|too many/i, 'Too many attempts. Wait a minute and try again.'],
  [/failed to fetch|network/i, "Can't reach the server. Check your connection."],
];

export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

/** The text shown to users for a cloud service error; first match wins. */
export function friendlyError(error: unknown): string {
  const message = errorMessage(error);
  const match = FRIENDLY_TEXTS.find(([pattern]) => pattern.test(message));
  return match ? match[1] : message;
}
