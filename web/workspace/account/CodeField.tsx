import { CODE_LENGTH, codeDigits } from './accountRules';

interface CodeFieldProps {
  value: string;
  onChange: (digits: string) => void;
  /** Called as soon as six digits are in, with them. */
  onComplete: (code: string) => void;
  disabled?: boolean;
  autoFocus?: boolean;
}

/** The six-digit field of an authenticator code: digits only, a pasted "123 456" included. */
export function CodeField({ value, onChange, onComplete, disabled = false, autoFocus = false }: CodeFieldProps) {
  return (
    <input
      className="input code-field"
      inputMode="numeric"
      autoComplete="one-time-code"
      aria-label="6-digit code from your authenticator app"
      placeholder="000000"
      maxLength={7}
      value={value}
      disabled={disabled}
      autoFocus={autoFocus}
      onChange={(event) => {
        const digits = codeDigits(event.target.value);
        onChange(digits);
        if (digits.length === CODE_LENGTH) onComplete(digits);
      }}
    />
  );
}
