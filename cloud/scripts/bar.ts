// Runs the sharing scenario against a running local service:
//   TAVREL_CLOUD_URL=... TAVREL_CLOUD_KEY=... TAVREL_CLOUD_SECRET=... npx tsx cloud/scripts/bar.ts
// (the values the service prints on start).
import { runBarScenario } from './bar-scenario';

const endpoint = process.env.TAVREL_CLOUD_URL ?? '';
const publishableKey = process.env.TAVREL_CLOUD_KEY ?? '';
const secretKey = process.env.TAVREL_CLOUD_SECRET ?? '';
if (!endpoint || !publishableKey || !secretKey) {
  console.error('Set TAVREL_CLOUD_URL, TAVREL_CLOUD_KEY and TAVREL_CLOUD_SECRET to what the local service printed.');
  process.exit(2);
}

async function confirmationLink(email: string): Promise<string> {
  const answer = await fetch(`${endpoint}/__outbox?to=${encodeURIComponent(email)}`, {
    headers: { apikey: secretKey },
  });
  const mails = (await answer.json()) as { link: string }[];
  if (!mails.length) throw new Error(`no mail for ${email}`);
  return mails[mails.length - 1].link;
}

runBarScenario({ endpoint, publishableKey, confirmationLink }).then(
  (outcome) => {
    console.log(`invited user received the note insert: ${outcome.receivedInsert.title} (${outcome.noteId})`);
    console.log(
      `uninvited user read ${outcome.outsiderFolders.length} folders, ${outcome.outsiderNotes.length} notes, ${outcome.outsiderMembers.length} members`,
    );
    process.exit(0);
  },
  (error: unknown) => {
    console.error('scenario failed:', error);
    process.exit(1);
  },
);
