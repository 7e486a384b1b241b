// The main window's title bar shows the page title without the product name.
export function titleBarTitle(documentTitle: string): string {
  let title = documentTitle;
  const dash = title.indexOf(' —');
  if (dash >= 0) title = title.slice(0, dash);
  if (title.endsWith(' · Tavrel')) title = title.slice(0, -' · Tavrel'.length);
  return title === 'Tavrel' ? '' : title;
}
