// Body of an async function run in the installed application's page until it
// answers { done }: the login screen (the first owner's form on a service that
// has none yet, the sign-in form otherwise) with its password field, once the
// local service has answered.
const login = document.querySelector('app-login');
const password = login?.querySelector('input[type=password]');
if (!login || !password) return { waiting: true, title: document.title, body: document.body?.innerText?.slice(0, 200) };
return { done: true, screen: login.innerText.slice(0, 200) };
