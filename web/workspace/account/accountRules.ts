export interface PasswordRule {
  label: string;
  met: boolean;
}

/** The two rules shown under a new password; "Create account" waits for both. */
export function passwordRules(password: string): PasswordRule[] {
  return [
    { label: 'At least 8 characters', met: password.length >= 8 },
    { label: 'A letter and a number', met: /[A-Za-z]/.test(password) && /[0-9]/.test(password) },
  ];
}

export const CODE_LENGTH = 6;

/** What a code field keeps of its text: the first six digits, whatever surrounds them. */
export function codeDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, CODE_LENGTH);
}

/**
 * The name of a new authenticator: "Authenticator " and the UTC time to the
 * minute; to the second when that name is taken, then with a number.
 */
export function factorFriendlyName(now: Date, taken: readonly (string | null | undefined)[]): string {
  const time = now.toISOString();
  const candidates = [`Authenticator ${time.slice(0, 16)}`, `Authenticator ${time.slice(0, 19)}`];
  for (let n = 2; n < 100; n += 1) candidates.push(`Authenticator ${time.slice(0, 19)} (${n})`);
  return candidates.find((name) => !taken.includes(name)) ?? `Authenticator ${time}`;
}

/** An image source for the QR code the service returns: a data address as is, SVG text encoded into one. */
export function qrImageSource(qrCode: string): string {
  return qrCode.startsWith('data:') ? qrCode : `data:image/svg+xml;utf-8,${encodeURIComponent(qrCode)}`;
}
