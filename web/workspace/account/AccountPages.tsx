import type { SupabaseClient } from '@supabase/supabase-js';
import type { AccountPageKind } from './accountPages';
import { AccountsOffPage } from './AccountFrame';
import { CallbackPage, linkErrorText } from './CallbackPage';
import { ResetPage } from './ResetPage';
import { SecondFactorPage } from './SecondFactorPage';
import { SignInPage } from './SignInPage';
import { SignUpPage } from './SignUpPage';

/** The address the page was opened with, read once at start (before the cloud client tidies it). */
export interface StartAddress {
  search: string;
  hash: string;
}

/** The account page of `kind`: its form with accounts, the notice without. */
export function AccountPage({
  kind,
  client,
  start,
}: {
  kind: AccountPageKind;
  client: SupabaseClient | null;
  start: StartAddress;
}) {
  if (!client) return <AccountsOffPage kind={kind} />;
  switch (kind) {
    case 'login':
      return <SignInPage client={client} />;
    case 'signup':
      return <SignUpPage client={client} />;
    case 'mfa':
      return <SecondFactorPage client={client} />;
    case 'reset':
      return <ResetPage client={client} mode={new URLSearchParams(start.search).get('mode')} />;
    case 'callback':
      return <CallbackPage errorText={linkErrorText(start.search, start.hash)} />;
  }
}
