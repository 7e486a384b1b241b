import type { ReactNode } from 'react';
import { CardPage } from '../../pages/site/SitePage';
import { ACCOUNT_PAGES, type AccountPageKind } from './accountPages';
import './accountPages.css';

export const ACCOUNT_PAGE_TITLE = 'Account · Tavrel';

interface AccountFrameProps {
  cardTitle: string;
  subtitle?: string;
  footer?: ReactNode;
  children: ReactNode;
}

/** The account pages' frame: a centred card below the logo, with an optional footer under it. */
export function AccountFrame({ cardTitle, subtitle, footer, children }: AccountFrameProps) {
  return (
    <CardPage title={ACCOUNT_PAGE_TITLE} cardTitle={cardTitle} subtitle={subtitle} footer={footer}>
      {children}
    </CardPage>
  );
}

/** What every account page shows in a build without accounts. */
export function AccountsOffPage({ kind }: { kind: AccountPageKind }) {
  const heading = ACCOUNT_PAGES[kind];
  return (
    <AccountFrame cardTitle={heading.cardTitle} subtitle={heading.subtitle}>
      <p>
        Accounts aren’t switched on for this build yet. The site owner still needs to connect Supabase (see the README).
        Guest mode works fully.
      </p>
      <a className="btn btn-primary" href="/app/">
        Continue as guest
      </a>
    </AccountFrame>
  );
}

/** A service error under the form fields. */
export function FormAlert({ text }: { text: string | null }) {
  return text ? (
    <div className="account-alert" role="alert">
      {text}
    </div>
  ) : null;
}

/** A button that shows a spinner while its work runs, keeping its name. */
export function ProgressButton({
  busy,
  disabled = false,
  primary = true,
  children,
  onClick,
  type = 'submit',
}: {
  busy: boolean;
  disabled?: boolean;
  primary?: boolean;
  children: ReactNode;
  onClick?: () => void;
  type?: 'submit' | 'button';
}) {
  return (
    <button
      type={type}
      className={primary ? 'btn btn-primary' : 'btn'}
      disabled={busy || disabled}
      aria-busy={busy}
      onClick={onClick}
    >
      {busy ? <span className="button-spinner" aria-hidden="true" /> : null}
      {children}
    </button>
  );
}

interface FieldProps {
  label: string;
  hint?: string;
  children: ReactNode;
}

/** A labelled form field with an optional hint under it. */
export function Field({ label, hint, children }: FieldProps) {
  return (
    <div className="account-field">
      <label className="account-field">
        <span className="account-field-label">{label}</span>
        {children}
      </label>
      {hint ? <span className="account-field-hint">{hint}</span> : null}
    </div>
  );
}

interface TextFieldProps {
  value: string;
  onChange: (value: string) => void;
}

/** The e-mail field of the account forms. */
export function EmailField({ value, onChange }: TextFieldProps) {
  return (
    <Field label="Email">
      <input
        className="input"
        type="email"
        inputMode="email"
        autoComplete="email"
        placeholder="you@example.com"
        required
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </Field>
  );
}

/** A password field: the current one for signing in, a new one otherwise. */
export function PasswordField({
  label,
  hint,
  value,
  onChange,
  current = false,
}: TextFieldProps & {
  label: string;
  hint?: string;
  current?: boolean;
}) {
  return (
    <Field label={label} hint={hint}>
      <input
        className="input"
        type="password"
        autoComplete={current ? 'current-password' : 'new-password'}
        required={current}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </Field>
  );
}
